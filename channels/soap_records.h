#pragma once

#include <cstdint>
#include <string>

namespace mervane {

// Result record of MmsWebInterface.SubmitMms and Service1.g_Submit.
struct CSubmitState {
    std::int32_t State = 0;
    std::string MsgID;
    std::string MsgState;
    std::int32_t Reserve = 0;
};

// Result record of Service1.Sm_GetRemain.
struct CRemain {
    std::int32_t State = 0;
    std::int32_t Remain = 0;
};

}  // namespace mervane
