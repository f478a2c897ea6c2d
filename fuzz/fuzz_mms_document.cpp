// A send snapshot's document of any content is loaded and turned into its SMIL presentation,
// part list, form fields and inline document without crashing or reading past a buffer. The
// parts live in memory: one small picture and one text that frames may name, and the copies an
// input makes are dropped with it, so no input depends on the ones before.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "channels/mms_package.h"
#include "channels/package_files.h"

namespace {

class MemoryFiles : public mervane::PackageFiles {
public:
    std::optional<std::string> Read(std::string_view path) const override {
        auto it = m_files.find(path);
        if (it == m_files.end()) return std::nullopt;
        return it->second;
    }
    bool Write(std::string_view path, std::string_view bytes) override {
        m_files.insert_or_assign(std::string(path), std::string(bytes));
        return true;
    }

private:
    std::map<std::string, std::string, std::less<>> m_files = {
        {"SendMMSFile/Snapshot/1.jpg", "\xFF\xD8\xFF\xD9"},
        {"SendMMSFile/Snapshot/1.txt", "text"},
    };
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryFiles files;
    mervane::MMSPackage package;
    package.UseFiles(&files);
    package.LoadDocumentText("SendMMSFile/Snapshot/",
                             std::string(reinterpret_cast<const char*>(data), size));
    (void)package.SmilText();
    std::string missing;
    (void)package.PartList(&missing);
    (void)package.FormFields("account", "password");
    (void)package.SmilxDocument("account", "password", "13800000000", "20261213093005");
    return 0;
}
