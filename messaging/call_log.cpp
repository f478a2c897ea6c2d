#include "messaging/call_log.h"

#include <cstdio>
#include <system_error>

#include "common/files.h"
#include "common/ini.h"

namespace mervane {

namespace {

constexpr const char* kSection = "来电";
// The device service writes at most 31 characters per value.
constexpr std::size_t kValueBuffer = 32;

int NextSlot(int slot) { return slot >= CallLog::kSlots ? 1 : slot + 1; }

std::string Slot(const IniFile& ini, const char* key, int slot) {
    return ini.GetString(kSection, key + std::to_string(slot), "", kValueBuffer);
}

}  // namespace

std::filesystem::path CallLog::FileOf(int deviceChannel) const {
    return m_programFolder / ("callingphone" + std::to_string(deviceChannel) + ".txt");
}

std::string CallLog::Text(const NameLookup& lookup) const {
    std::string text;
    for (int channel = 1; channel <= kDeviceChannels; ++channel) {
        IniFile ini(FileOf(channel));
        IniBatch batch(ini);  // one read of the file for its 200 values
        const int last = ini.GetInt(kSection, "Count", 0);
        if (last <= 0) continue;
        const int stop = NextSlot(last);
        int slot = stop;
        // The slot after the last one is the oldest once the ring is full; before that it is
        // still empty and the calls begin at slot 1.
        if (slot > last && Slot(ini, "Time", slot).empty()) slot = 1;
        for (int visited = 0; visited < kSlots; ++visited) {
            const std::string time = Slot(ini, "Time", slot);
            const std::string phone = Slot(ini, "Phone", slot);
            if (!time.empty() || !phone.empty()) {
                char heading[32];
                std::snprintf(heading, sizeof heading, "\r\n%d号通道来电：", channel);
                text += time;
                text += heading;
                const std::string name = lookup ? lookup(phone) : std::string();
                if (!name.empty()) text += name + ",";
                text += phone;
                text += "\r\n";
            }
            slot = NextSlot(slot);
            if (slot == stop) break;
        }
    }
    return text;
}

bool CallLog::Clear() const {
    bool cleared = true;
    for (int channel = 1; channel <= kDeviceChannels; ++channel) {
        const std::filesystem::path file = FileOf(channel);
        std::error_code error;
        std::filesystem::remove(file, error);
        if (files::FileExists(file)) cleared = false;
    }
    return cleared;
}

}  // namespace mervane
