/*
 * Keeps one ExchangeTrace per thread: Reset clears it, Note counts each HTTP exchange and records
 * its send, answer and status, and Current reads it.
 */
#include "channels/exchange_trace.h"

#include "channels/http_client.h"

namespace mervane {

namespace {
thread_local ExchangeTrace t_trace;
}

void ExchangeTrace::Reset() { t_trace = {}; }

const ExchangeTrace& ExchangeTrace::Current() { return t_trace; }

void ExchangeTrace::Note(const HttpResponse& response) {
    ++t_trace.exchanges;
    t_trace.lastSent = response.requestSent;
    t_trace.lastAnswered = response.transferred;
    t_trace.lastStatus = response.status;
}

}  // namespace mervane
