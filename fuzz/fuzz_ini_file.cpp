// A settings text of any content is read and updated in memory without crashing: an unchanged
// text serialises back byte for byte, and an update reads back as written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "common/ini.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    mervane::IniFile ini = mervane::IniFile::FromText(text);
    if (ini.Text() != text) std::abort();
    (void)ini.GetString("短消息", "PermitRecvSMS", "1", 16);
    (void)ini.GetInt("彩信组", "FileSize", 50);
    {
        mervane::IniBatch batch(ini);
        ini.WriteString("彩信组", "FileSize", "80");
        ini.WriteString("New", "Key", "value");
        (void)ini.GetString("New", "Key", "", 0);
    }
    if (ini.GetString("New", "Key", "", 0) != "value") std::abort();
    // What was written reads back the same from the serialised text. (Only an ASCII name here:
    // this build's literals are UTF-8, whose bytes a GBK-aware reader may pair with a ']'.)
    if (mervane::IniFile::FromText(ini.Text()).GetString("New", "Key", "", 0) != "value")
        std::abort();
    return 0;
}
