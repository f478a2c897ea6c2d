#include "cli/channel_commands.h"
#include "cli/command_family.h"

namespace mervane::cli {

const std::vector<CommandFamily>& Families() {
    static const std::vector<CommandFamily> families = {
        ChannelFamily(),
    };
    return families;
}

}  // namespace mervane::cli
