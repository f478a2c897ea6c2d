#pragma once

#include <filesystem>
#include <string>

#include "records/record_writer.h"

namespace mervane {

// The incoming-call logs of the device channels: "callingphone%d.txt" in the program folder,
// one per device channel 1 to 16, written by the device service outside the program. Each is an
// INI file whose section "来电" holds "Count" (the slot written last) and a ring of 100 slots
// "Time%d" / "Phone%d". The program only reads and deletes them.
class CallLog {
public:
    static constexpr int kDeviceChannels = 16;
    static constexpr int kSlots = 100;

    explicit CallLog(std::filesystem::path programFolder)
        : m_programFolder(std::move(programFolder)) {}

    std::filesystem::path FileOf(int deviceChannel) const;

    // Every logged call, channel by channel, each ring from its oldest slot to the last one
    // written: the time, then "\r\n%d号通道来电：", the caller's contact name and "," when the
    // number is in the address book, the number and "\r\n". Slots with neither a time nor a
    // number hold no call and are passed over. Empty when no log holds a call.
    std::string Text(const NameLookup& lookup) const;

    // Deletes the log files of all device channels; false when one of them is still there.
    bool Clear() const;

private:
    std::filesystem::path m_programFolder;
};

}  // namespace mervane
