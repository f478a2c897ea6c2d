#pragma once

namespace mervane {

struct HttpResponse;

// What the HTTP exchanges of this thread did since the last Reset: the send workflows ask it
// after an adapter call, because the adapters fold "never connected" and "sent, but no answer"
// into one failure code, and only the second may have reached the provider.
struct ExchangeTrace {
    int exchanges = 0;         // HTTP calls made
    bool lastSent = false;     // the last call put request bytes on the wire
    bool lastAnswered = false; // the last call got a complete answer
    long lastStatus = 0;       // its HTTP status (0: none)

    static void Reset();
    static const ExchangeTrace& Current();
    // Called by the HTTP client after every exchange.
    static void Note(const HttpResponse& response);
};

}  // namespace mervane
