#pragma once
// The engine's HTTP client: a GET of text or bytes with a time-out. Transfers run on a small
// fixed pool of engine workers, in the order asked; each one's end reaches the caller once, on
// the main thread, through the queue of the engine that asked.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

struct HttpResponse {
    // Exactly one of these ends a request.
    enum class End {
        Error,     // transfer failed (no connection, dropped, TLS) or the answer's status was >= 400
        TimedOut,  // the whole request had not ended within its time-out
        Empty,     // an answer with a success status and no body
        Answer,    // an answer with a success status and a body
    };
    End end = End::Error;
    int status = 0;       // the answer's HTTP status; 0 when no answer arrived
    std::string text;     // the body, byte for byte (also kept for an error status)
    std::string error;    // what went wrong, for Error and TimedOut

    bool Ok() const { return end == End::Answer; }
    std::vector<uint8_t> Bytes() const { return std::vector<uint8_t>(text.begin(), text.end()); }
};

// Splits "scheme://host[:port]/path?query" for the client; false for anything else.
struct HttpUrl {
    std::string scheme;  // "http" or "https", lower case
    std::string host;
    int port = 0;        // the scheme's default when the URL names none
    std::string target;  // path and query, at least "/"

    static bool Parse(const std::string& url, HttpUrl& out);
};

class Http {
public:
    using Callback = std::function<void(const HttpResponse&)>;

    // Starts a GET of `url`; `onDone` runs exactly once on the main thread, at the latest
    // about `timeoutSeconds` after the call (a time-out of 0 or less means 30 s). With `maxBytes`
    // above 0 a longer answer (announced or as it arrives) is cut off and ends in an Error
    // without its body.
    static void Get(const std::string& url, float timeoutSeconds, Callback onDone, size_t maxBytes = 0);

    // Requests not yet ended on the workers: waiting for one or running (their answers may not
    // be posted yet).
    static int InFlight();
    // Stops every transfer (their sockets are closed), drops the waiting ones and their
    // callbacks, and ends the workers; a later Get starts them again. Every program calls it
    // before it returns from main, while what the workers use still exists; tests may call it
    // between cases.
    static void Shutdown();
};

}  // namespace engine
