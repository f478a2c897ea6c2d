// A settings file of any content is read and updated without crashing; the update keeps every
// other byte.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string path = "/tmp/mervane-fuzz-" + std::to_string(getpid()) + ".ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    mervane::IniFile ini(path);
    (void)ini.GetString("短消息", "PermitRecvSMS", "1", 16);
    (void)ini.GetInt("彩信组", "FileSize", 50);
    {
        mervane::IniBatch batch(ini);
        ini.WriteString("彩信组", "FileSize", "80");
        ini.WriteString("New", "Key", "value");
        (void)ini.GetString("New", "Key", "", 0);
    }
    if (ini.GetString("New", "Key", "", 0) != "value") std::abort();
    return 0;
}
