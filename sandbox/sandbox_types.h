#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace mervane::sandbox {

// One provider account. An empty service id accepts whatever the client sends in that field.
struct Account {
    std::string name;
    std::string password;
    std::string serviceId;
    std::int64_t balance = 0;
};

// One accepted submission as the journal keeps it.
struct Submission {
    std::string provider;  // adapter class, e.g. "CBaixinhttpSMS"
    std::string server;    // server key of providers.ini that took it, e.g. "Server2"
    std::string account;
    std::vector<std::string> numbers;
    std::string text;        // GBK
    std::string sendTime;    // as it came over the wire (empty = now)
    std::string extension;   // extension code, when the provider carries one
    std::string messageId;   // the id the answer handed out
    std::string receivedAt;  // YYYYMMDDHHMMSS, local time
};

// A reply (MO) waiting for the provider's poll. An empty account hands it to any account.
struct Reply {
    std::string account;
    std::string sender;
    std::string destId;
    std::string text;  // GBK
    std::string time;  // YYYYMMDDHHMMSS
};

// A delivery report waiting for the provider's poll.
struct Report {
    std::string account;
    std::string sequence;  // the provider's sequence number of the message
    std::string mobile;
    std::string state;       // e.g. "DELIVRD"
    std::string submitTime;  // yyMMddHHmm
    std::string doneTime;    // yyMMddHHmm
};

// How a provider misbehaves until told otherwise. Zero / empty members are inactive.
struct Fault {
    int status = 0;          // answer with this HTTP status instead of serving the request
    int delayMs = 0;         // wait this long before answering
    bool malformed = false;  // answer text without any of the provider's markers
    bool truncated = false;  // the proper answer cut to half its length
    std::string refusal;     // refuse every submission with this provider code or text
    // Serve the request (a submission is journaled and charged), then send only the status
    // line and headers, which announce a body that never comes, and close the connection.
    bool drop = false;
    // The members above take effect once this many submissions of the provider have been
    // accepted since the fault was set; until then its requests are served normally.
    int after = 0;
    // Requests to the provider beyond this many within one second are answered 503 and not
    // served. Counts from the moment the fault is set, whatever `after` says.
    int rate = 0;
};

// Request fields, percent-decoded ('+' as space), in order of appearance.
using Params = std::multimap<std::string, std::string>;

// What a provider handler sees of one request.
struct Call {
    std::string provider;
    std::string server;
    std::string method;
    std::string path;
    std::string rawQuery;  // undecoded, as on the wire
    Params query;
    Params form;  // only for form-encoded bodies
    std::string body;
    std::string contentType;
    Fault fault;

    // First value of a query field, or empty.
    std::string Query(const std::string& key) const;
    // First value of a form field, or empty.
    std::string Form(const std::string& key) const;
};

struct Answer {
    int status = 200;
    std::string body;
    std::string contentType = "text/plain; charset=utf-8";
};

class SandboxServer;
using Handler = std::function<Answer(SandboxServer&, const Call&)>;

// One operation of a provider: method and path on one of its servers. A prefix route matches
// every path that begins with its path (for values carried in the path).
struct Route {
    std::string provider;
    std::string server;
    std::string method;
    std::string path;
    bool prefix = false;
    Handler handler;
    bool passwordInPath = false;  // the last path segment is a password: the log masks it
};

// Parses "a=1&b=2" (also a leading '&') into decoded fields.
Params ParseFields(const std::string& text);

// Splits a list of numbers joined by ',' or ';', dropping empty pieces.
std::vector<std::string> SplitNumbers(const std::string& text);

}  // namespace mervane::sandbox
