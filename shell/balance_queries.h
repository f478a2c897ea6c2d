#pragma once

namespace mervane {

// The balance queries that confirm an account (the send orchestration's); each answers
// whether the account of that kind is confirmed.
class BalanceQueries {
public:
    virtual ~BalanceQueries() = default;
    virtual bool QuerySMSBalance(bool quiet) = 0;
    virtual bool QueryMMSBalance(bool quiet) = 0;
};

}  // namespace mervane
