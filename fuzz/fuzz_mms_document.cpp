// A send snapshot of any content is loaded and turned into its SMIL presentation without
// crashing or reading past a buffer. The input is the snapshot's document file; the folder
// holds one small picture and one text for the frames that name them.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "channels/mms_package.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    static const fs::path root =
        fs::temp_directory_path() / ("mervane-fuzz-mms-" + std::to_string(getpid()));
    static const bool made = [] {
        for (const char* f : {"SendMMSFile/Snapshot", "SmilMMSFile", "ZipMMSFile", "LogMMSFile"})
            fs::create_directories(root / f);
        std::ofstream(root / "SendMMSFile/Snapshot/1.jpg", std::ios::binary) << "\xFF\xD8\xFF\xD9";
        std::ofstream(root / "SendMMSFile/Snapshot/1.txt", std::ios::binary) << "text";
        return true;
    }();
    (void)made;
    const fs::path document = root / "SendMMSFile/Snapshot/mms.ini";
    {
        std::ofstream out(document, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    mervane::MMSPackage package;
    package.PrepareFolders(root.string() + "/");
    package.LoadMMSDocument(document.string());
    (void)package.SmilText();
    std::string missing;
    (void)package.PartList(&missing);
    (void)package.FormFields("account", "password");
    return 0;
}
