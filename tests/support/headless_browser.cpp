// SPDX-FileCopyrightText: 2026 The Quarnel authors
// SPDX-License-Identifier: GPL-3.0-or-later

#include "support/headless_browser.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

#include "gpslog/external_tool.h"

// posix_spawn is given this process's environment, so the browser sees the test's variables, such
// as PATH and HOME.
extern char** environ;

namespace quarnel::test {

namespace {

using Clock = std::chrono::steady_clock;
// Bounds against a browser that hangs, never measurements: a call is answered the moment the
// browser has its answer. A loaded machine took more than 30 s to start the browser (its
// first answer), so neither bound is anywhere near what a working browser needs.
constexpr std::chrono::seconds kCallLimit{60};
// Used only for the first call after the browser starts. Every later call uses kCallLimit.
constexpr std::chrono::seconds kStartLimit{120};

// A descriptor above the ones the browser is given (3 and 4), closed on exec.
int High(int fd) {
    // Descriptors move to 10 or above before the spawn actions dup2 onto 3 and 4. If socketpair
    // had returned 3, duplicating commands[1] onto 3 would otherwise close replies[1] before it
    // was duplicated onto 4.
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, 10);
    ::close(fd);
    return moved;
}

// Call this right after the failing call, before anything else can overwrite errno.
std::string Errno(const char* what) {
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

// Only the name chromium is looked for.
std::optional<std::filesystem::path> HeadlessBrowser::Find() {
    return FindProgram("chromium");
}

HeadlessBrowser::~HeadlessBrowser() {
    Stop();
}

// Any browser already running is stopped first, so calling Start twice leaves one child, not two.
bool HeadlessBrowser::Start(const std::filesystem::path& program, const Options& options,
                            std::string& error) {
    Stop();
    // Socket pairs rather than pipes: a browser gone away makes a send fail (MSG_NOSIGNAL)
    // instead of raising SIGPIPE in the test.
    int commands[2], replies[2];
    // commands[0] is the test's end for sending. commands[1] becomes the browser's descriptor 3.
    // replies is the same arrangement for descriptor 4.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, commands) != 0) {
        error = Errno("socketpair");
        return false;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, replies) != 0) {
        error = Errno("socketpair");
        ::close(commands[0]);
        ::close(commands[1]);
        return false;
    }
    // All four ends move, because any of them could have landed on 3 or 4.
    for (int* fd : {&commands[0], &commands[1], &replies[0], &replies[1]}) {
        *fd = High(*fd);
    }

    std::filesystem::create_directories(options.profileDir);
    m_messages = options.profileDir / "chromium.log";
    std::vector<std::string> args = {
        program.string(),
        "--headless",
        "--no-sandbox",
        "--disable-gpu",
        "--disable-quic",
        "--no-first-run",
        "--disable-background-networking",
        "--disable-component-update",
        "--disable-sync",
        "--hide-scrollbars",
        "--user-data-dir=" + options.profileDir.string(),
        "--remote-debugging-pipe",
        "--window-size=" + std::to_string(options.width) + "," + std::to_string(options.height),
    };
    // The --host-resolver-rules flag makes every host name fail to resolve, so a page cannot reach
    // the network by name.
    if (options.resolveNoHost) {
        args.push_back("--host-resolver-rules=MAP * ~NOTFOUND");
    }
    args.push_back("about:blank");
    // argv points into the strings in args, which must not change until posix_spawn has copied
    // them.
    std::vector<char*> argv;
    for (std::string& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // A descriptor made by dup2 does not carry close-on-exec, so 3 and 4 survive into the browser
    // while the original high descriptors close at exec.
    posix_spawn_file_actions_adddup2(&actions, commands[1], 3);
    posix_spawn_file_actions_adddup2(&actions, replies[1], 4);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    // The browser's standard error goes to chromium.log, truncated on each start. BrowserMessages
    // reads it back for failure messages.
    posix_spawn_file_actions_addopen(&actions, 2, m_messages.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    // posix_spawn returns its error number instead of setting errno, so the failure branch copies
    // it into errno before calling Errno.
    const int spawned = ::posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(commands[1]);
    ::close(replies[1]);
    // The browser's ends were closed in this process even when the spawn failed. Only the browser
    // holds them, so its exit gives end of file on m_fromBrowser, and a send fails instead of
    // blocking.
    m_toBrowser = commands[0];
    m_fromBrowser = replies[0];
    // m_pid is reset so that Stop only closes the descriptors and does not wait for a child that
    // never started.
    if (spawned != 0) {
        m_pid = -1;
        errno = spawned;
        error = Errno("cannot start the browser");
        Stop();
        return false;
    }
    // The first answer shows the browser is listening.
    const std::optional<nlohmann::json> version =
        Call("Browser.getVersion", {}, error, false, kStartLimit);
    // The reason is followed by the last of the browser's standard error, which usually tells why
    // it did not start.
    if (!version) {
        error = "the browser did not answer: " + error + "\n" + BrowserMessages();
        Stop();
        return false;
    }
    return true;
}

// The browser is asked to close, then polled every 10 ms for up to 5 s, then killed and reaped so
// that no zombie is left. Every member is reset, so calling Stop again, as the destructor does,
// does nothing.
void HeadlessBrowser::Stop() {
    if (m_pid > 0) {
        std::string ignored;
        // A failed send is ignored here, because the wait below ends the browser either way.
        Send({{"id", m_nextId++}, {"method", "Browser.close"}}, ignored);
        const auto until = Clock::now() + std::chrono::seconds(5);
        int status = 0;
        // waitpid with WNOHANG returns 0 while the child still runs. The child's pid, or -1, ends
        // the wait.
        while (::waitpid(m_pid, &status, WNOHANG) == 0) {
            if (Clock::now() > until) {
                ::kill(m_pid, SIGKILL);
                ::waitpid(m_pid, &status, 0);
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        m_pid = -1;
    }
    for (int* fd : {&m_toBrowser, &m_fromBrowser}) {
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    }
    // Partial text left from the old browser must not be glued onto the next one's first message.
    // With the session cleared, page calls fail with "no page is open".
    m_buffer.clear();
    m_targetId.clear();
    m_sessionId.clear();
}

// The pipe protocol ends each message with a NUL byte, which Receive uses to split what it reads.
bool HeadlessBrowser::Send(const nlohmann::json& message, std::string& error) {
    if (m_toBrowser < 0) {
        error = "the browser is not running";
        return false;
    }
    std::string text = message.dump();
    text.push_back('\0');
    std::string_view rest = text;
    // send may take only part of the text. The loop continues from where it stopped, retries on
    // EINTR, and treats a result of 0 or an error as failure.
    while (!rest.empty()) {
        const ssize_t n = ::send(m_toBrowser, rest.data(), rest.size(), MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            error = Errno("sending to the browser");
            return false;
        }
        rest.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// A complete message already in the buffer is returned before anything more is read, so several
// messages that arrive in one read are handed out one per call.
std::optional<nlohmann::json> HeadlessBrowser::Receive(Clock::time_point until,
                                                       std::string& error) {
    for (;;) {
        const size_t end = m_buffer.find('\0');
        if (end != std::string::npos) {
            // Parsing with exceptions off gives a discarded value instead of a throw on bad text.
            nlohmann::json message = nlohmann::json::parse(m_buffer.substr(0, end), nullptr, false);
            // The bad message is removed either way, so the next call does not find it again.
            m_buffer.erase(0, end + 1);
            if (message.is_discarded()) {
                error = "the browser sent something that is not JSON";
                return std::nullopt;
            }
            // A message without an id is an event. It is filed here and still returned, and Call
            // then skips it because it has no id.
            if (!message.contains("id")) {
                File(message);
            }
            return message;
        }
        // The time left is converted to milliseconds for poll. At zero or below, the deadline has
        // passed, whatever happened since the last check.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        if (left <= 0) {
            error = "the browser did not answer in time";
            return std::nullopt;
        }
        pollfd p{m_fromBrowser, POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        // On a time-out (ready is 0) the loop goes around and reports it at the check above. Any
        // other poll failure likewise retries until the deadline.
        if (ready <= 0) {
            continue;  // the time left is looked at again
        }
        // One read may hold part of a message or several messages. Both cases are handled by
        // buffering until a NUL byte arrives.
        char chunk[1 << 16];
        const ssize_t n = ::read(m_fromBrowser, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // 0 is end of file: the browser has closed its end, usually because it exited.
        if (n <= 0) {
            error = "the browser went away";
            return std::nullopt;
        }
        m_buffer.append(chunk, static_cast<size_t>(n));
    }
}

// Sorts events into the loaded-loader, request and script-error lists that Open, Requests and
// ScriptErrors read.
void HeadlessBrowser::File(const nlohmann::json& event) {
    const std::string method = event.value("method", "");
    const nlohmann::json params = event.value("params", nlohmann::json::object());
    // Before a page is attached, m_sessionId is empty and every event is taken. After that, only
    // events tagged with the open page's session are kept.
    if (!m_sessionId.empty() && event.value("sessionId", "") != m_sessionId) {
        return;  // the browser's own events, or those of a page closed before
    }
    if (method == "Page.lifecycleEvent") {
        // Open waits until the loader id of its own navigation appears in this list.
        if (params.value("name", "") == "load") {
            m_loadedLoaders.push_back(params.value("loaderId", ""));
        }
    } else if (method == "Network.requestWillBeSent") {
        m_requests.push_back(params["request"].value("url", ""));
    } else if (method == "Runtime.exceptionThrown") {
        const nlohmann::json& details = params["exceptionDetails"];
        std::string text = details.value("text", "exception");
        if (details.contains("exception")) {
            text += " " + details["exception"].value("description", "");
        }
        // The protocol counts lines from 0, so 1 is added. An error reported at lineNumber 4 shows
        // as ":5".
        m_scriptErrors.push_back(text + " at " + details.value("url", "") + ":" +
                                 std::to_string(details.value("lineNumber", 0) + 1));
    } else if (method == "Runtime.consoleAPICalled") {
        const std::string type = params.value("type", "");
        if (type == "error" || type == "assert") {
            // The console arguments are shown as their JSON text.
            m_scriptErrors.push_back("console." + type + ": " + params["args"].dump());
        }
    } else if (method == "Log.entryAdded") {
        const nlohmann::json& entry = params["entry"];
        // A tile that cannot load offline is the network's business, not the script's.
        if (entry.value("level", "") == "error" && entry.value("source", "") != "network") {
            m_scriptErrors.push_back(entry.value("source", "") + ": " + entry.value("text", ""));
        }
    }
}

std::optional<nlohmann::json> HeadlessBrowser::Call(const std::string& method,
                                                    const nlohmann::json& params,
                                                    std::string& error, bool page) {
    return Call(method, params, error, page, kCallLimit);
}

// The deadline covers the whole wait, not each message. Replies with another id, such as a late
// answer to an earlier call that timed out, are skipped. Events were already filed by Receive.
std::optional<nlohmann::json> HeadlessBrowser::Call(const std::string& method,
                                                    const nlohmann::json& params,
                                                    std::string& error, bool page,
                                                    std::chrono::seconds limit) {
    const int id = m_nextId++;
    nlohmann::json message = {{"id", id}, {"method", method}, {"params", params}};
    if (page) {
        if (m_sessionId.empty()) {
            error = "no page is open";
            return std::nullopt;
        }
        message["sessionId"] = m_sessionId;
    }
    if (!Send(message, error)) {
        return std::nullopt;
    }
    const auto until = Clock::now() + limit;
    for (;;) {
        std::optional<nlohmann::json> reply = Receive(until, error);
        if (!reply) {
            error = method + ": " + error;
            return std::nullopt;
        }
        // Events have no id and read as 0. Ids start at 1, so an event never matches.
        if (reply->value("id", 0) != id) {
            continue;
        }
        if (reply->contains("error")) {
            error = method + ": " + (*reply)["error"].dump();
            return std::nullopt;
        }
        // A reply without a result gives an empty object, so success is still a value and not
        // nothing.
        return reply->value("result", nlohmann::json::object());
    }
}

// Replaces the open tab, attaches to a fresh blank one, turns on the event domains, sets the
// offline conditions if asked, then navigates and waits for that navigation's own load event.
bool HeadlessBrowser::Open(const std::string& url, std::string& error, bool navigatorOffline) {
    if (!m_targetId.empty()) {
        std::string ignored;
        // Errors closing the old tab are ignored: a new tab is made in any case.
        Call("Target.closeTarget", {{"targetId", m_targetId}}, ignored, false);
        m_targetId.clear();
        m_sessionId.clear();
    }
    // Emptied after the old tab is closed, so Requests and ScriptErrors cover only the new page.
    m_requests.clear();
    m_scriptErrors.clear();
    m_loadedLoaders.clear();

    const auto target = Call("Target.createTarget", {{"url", "about:blank"}}, error, false);
    if (!target) {
        return false;
    }
    m_targetId = target->value("targetId", "");
    // flatten makes the page's messages share this pipe, told apart by their sessionId.
    const auto attached =
        Call("Target.attachToTarget", {{"targetId", m_targetId}, {"flatten", true}}, error, false);
    if (!attached) {
        return false;
    }
    m_sessionId = attached->value("sessionId", "");
    // The domains are enabled before the navigation, so requests and errors from the very start of
    // the load are reported.
    for (const char* domain : {"Page.enable", "Runtime.enable", "Network.enable", "Log.enable"}) {
        if (!Call(domain, nlohmann::json::object(), error)) {
            return false;
        }
    }
    // The load of the new tab's about:blank may still be reported now: the wait below is for
    // the load of this navigation's own document, known by its loader.
    if (!Call("Page.setLifecycleEventsEnabled", {{"enabled", true}}, error)) {
        return false;
    }
    // Offline as the page sees it: the network lets nothing through and navigator.onLine is
    // false. Chromium 150 drops network emulation at every navigation, so the page's
    // navigator is also told so by a script that runs before the page's own; later versions
    // keep the emulation and report it themselves.
    if (navigatorOffline) {
        const nlohmann::json offline = {{"offline", true},
                                        {"latency", 0},
                                        {"downloadThroughput", -1},
                                        {"uploadThroughput", -1}};
        // The getter is replaced on Navigator.prototype, so every navigator in documents made
        // after this reads onLine as false.
        const nlohmann::json navigatorSaysOffline = {
            {"source",
             "Object.defineProperty(Navigator.prototype, 'onLine', "
             "{get: () => false, configurable: true});"}};
        if (!Call("Network.emulateNetworkConditions", offline, error) ||
            !Call("Page.addScriptToEvaluateOnNewDocument", navigatorSaysOffline, error)) {
            return false;
        }
    }
    const auto navigated = Call("Page.navigate", {{"url", url}}, error);
    if (!navigated) {
        return false;
    }
    // A navigation that fails at once is reported in the reply, not as a protocol error, so it is
    // checked here.
    if (navigated->contains("errorText")) {
        error = "cannot open " + url + ": " + (*navigated)["errorText"].dump();
        return false;
    }
    // The wait ends when this loader's load event is filed. Receive files events as a side effect,
    // and the limit covers the whole wait.
    const std::string loader = navigated->value("loaderId", "");
    const auto until = Clock::now() + kCallLimit;
    while (std::find(m_loadedLoaders.begin(), m_loadedLoaders.end(), loader) ==
           m_loadedLoaders.end()) {
        if (!Receive(until, error)) {
            error = "waiting for " + url + " to load: " + error;
            return false;
        }
    }
    return true;
}

std::optional<nlohmann::json> HeadlessBrowser::Evaluate(const std::string& expression,
                                                        std::string& error) {
    // returnByValue sends the value itself as JSON rather than an object handle, and awaitPromise
    // waits for a promise to settle.
    const auto result =
        Call("Runtime.evaluate",
             {{"expression", expression}, {"returnByValue", true}, {"awaitPromise", true}}, error);
    if (!result) {
        return std::nullopt;
    }
    // A throw in the page is a successful protocol call, so it must be checked apart from Call's
    // error.
    if (result->contains("exceptionDetails")) {
        error = "evaluating " + expression + ": " + (*result)["exceptionDetails"].dump();
        return std::nullopt;
    }
    // A result with no value, such as undefined, gives a null JSON value.
    return (*result)["result"].value("value", nlohmann::json());
}

bool HeadlessBrowser::WaitFor(const std::string& expression, std::chrono::milliseconds limit,
                              std::string& error) {
    const auto until = Clock::now() + limit;
    for (;;) {
        // The !!() turns any value into a boolean. The expression is checked at least once, even
        // with a zero limit, and each check has its own kCallLimit, so the whole wait can run past
        // `limit`.
        const std::optional<nlohmann::json> value = Evaluate("!!(" + expression + ")", error);
        if (!value) {
            return false;
        }
        if (value->is_boolean() && value->get<bool>()) {
            return true;
        }
        // The deadline is checked after the evaluation, so a true result at the last moment still
        // counts.
        if (Clock::now() > until) {
            error = "still not true: " + expression;
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

std::optional<std::string> HeadlessBrowser::Screenshot(std::string& error) {
    const auto shot = Call("Page.captureScreenshot", {{"format", "png"}}, error);
    if (!shot) {
        return std::nullopt;
    }
    // The image comes back as base64 text in "data". A missing field decodes to an empty string.
    std::optional<std::string> png = DecodeBase64(shot->value("data", ""));
    if (!png) {
        error = "the screenshot is not base64";
    }
    return png;
}

std::string HeadlessBrowser::BrowserMessages() const {
    std::ifstream in(m_messages);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Only the last 4000 characters are kept, to keep failure messages short. A log that is
    // missing or cannot be read gives an empty string.
    return text.size() > 4000 ? text.substr(text.size() - 4000) : text;
}

// Each character adds 6 bits, and a byte is written once 8 or more are held. For example, "TWE="
// gives T=19 and W=22, 12 bits, so the first byte is 1238>>4=77 ('M'). E=4 brings the count to 10,
// so the next byte is (79236>>2)&0xFF=97 ('a'). The '=' then stops the loop, giving "Ma". Fewer
// than 8 leftover bits are dropped.
std::optional<std::string> DecodeBase64(const std::string& text) {
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        int value = -1;
        if (c >= 'A' && c <= 'Z') {
            value = c - 'A';
        } else if (c >= 'a' && c <= 'z') {
            value = c - 'a' + 26;
        } else if (c >= '0' && c <= '9') {
            value = c - '0' + 52;
        } else if (c == '+') {
            value = 62;
        } else if (c == '/') {
            value = 63;
        } else if (c == '=') {
            // The first '=' ends the text, and anything after it is ignored.
            break;
        } else {
            // Any other character, including a space or a line break, makes the whole text
            // invalid.
            return std::nullopt;
        }
        bits = (bits << 6) | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out.push_back(static_cast<char>((bits >> count) & 0xFF));
        }
    }
    return out;
}

}  // namespace quarnel::test
