/*
 * Wraps each export of a dynamically loaded SMS SDK library in a method that resolves the symbol
 * by name, copies the string arguments into fixed-size zeroed buffers and calls the export through
 * Aside. While an HTTP wait hook is active, Aside runs the call on a worker thread, so the calling
 * thread can keep running the hook until the library returns. Replies arrive through a callback
 * that has no context argument. Receive therefore stores the target buffer and limit in a
 * thread-local before the call and restores the old value after it. Library return codes map to
 * message texts through a fixed table.
 */
#include "channels/esapi_proxy.h"

#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "channels/received_buffer.h"
#include "common/gbk.h"
#include "common/http_wait_scope.h"
#include "common/ui.h"

namespace mervane {

namespace {

using ReplyCallback = void (*)(char*, char*, char*, char*, char*, int*);

// The reply callback has no context argument; ReceiveSMS names the buffer and its limit for
// the time of the call (all calls are made on the one window thread).
struct Receiving {
    // The buffer OnReply appends to; it is null outside a Receive call, and then OnReply drops the
    // reply.
    ReceivedBuffer* buffer = nullptr;
    // Passed to StoreReply as the entry limit for the current poll.
    int limit = 0;
};
// Thread-local because the callback reads it on whichever thread called the library, which under
// Aside is the worker; so Receive sets it inside the lambda it hands to Aside.
thread_local Receiving t_receiving;

// The second and third arguments the library passes are ignored; only mobile, content, time and
// flag reach StoreReply.
void OnReply(char* mobile, char*, char*, char* content, char* time, int* flag) {
    if (t_receiving.buffer)
        ESAPI_Proxy::StoreReply(*t_receiving.buffer, mobile, content, time, flag,
                                t_receiving.limit);
}

// The library waits on the network inside its own calls, where no hook of ours runs. While a
// wait hook is installed (a window keeping its turn), a call runs on a thread of its own and
// this one runs the hook every 50 ms until the call returns; it is still one call at a time.
int Aside(const std::function<int()>& call) {
    // Without an active wait scope no hook has to run, so the call runs directly on this thread.
    if (!HttpWaitScope::Active()) return call();
    const int done = eventfd(0, EFD_CLOEXEC);
    // If the eventfd cannot be created the call still runs, only without the hook.
    if (done < 0) return call();
    int result = -1;
    // The worker captures result and call by reference; both stay valid because the join below
    // waits for it before this frame ends.
    std::thread worker([&] {
        result = call();
        const std::uint64_t one = 1;
        // The write is retried on EINTR so that the waiting loop is sure to see the signal.
        while (write(done, &one, sizeof one) < 0 && errno == EINTR) {
        }
    });
    for (;;) {
        pollfd ready{done, POLLIN, 0};
        const int polled = poll(&ready, 1, 50);
        // A readable eventfd or a hard poll error ends the loop; a timeout or EINTR runs the hook
        // and polls again, so a call taking 180 ms runs the hook about three times.
        if (polled > 0 || (polled < 0 && errno != EINTR)) break;
        HttpWaitScope::RunHook();
    }
    // The join also happens after a poll error, so result is read only once the worker has
    // finished.
    worker.join();
    close(done);
    return result;
}

// A zero-filled buffer of size bytes holding text, cut so that the terminator fits.
class Arg {
public:
    // The vector starts all zero, so after the copy the byte after the text, and every byte up to
    // size, is a terminator.
    Arg(const std::string& text, std::size_t size) : m_bytes(size, '\0') {
        // The text is limited to size - 1 bytes; with kShortBuffer that is 199 bytes of text plus
        // one zero.
        std::string_view cut = gbk::CutBytes(text, size - 1);
        std::memcpy(m_bytes.data(), cut.data(), cut.size());
    }
    // Hands out a writable pointer, which the output buffers of GetBalance and GetPrice rely on.
    char* operator*() { return m_bytes.data(); }

private:
    std::vector<char> m_bytes;
};

struct ErrorEntry {
    int code;
    const char* text;
};

// Searched front to back by ErrorText; the -1 entry matches the code the wrappers return when the
// library or an export cannot be resolved.
constexpr ErrorEntry kErrors[] = {
    {0, "失败 Return=0"},
    {2, "服务器返回:重复登录，如在同一TCP/IP连接中连续两次以上请求登录"},
    {3, "服务器返回:连接过多，指单个节点要求同时建立的连接数过多"},
    {4, "服务器返回:参数格式错，指命令中参数值与参数类型不符或与协议规定的范围不符"},
    {7, "服务器返回:消息ID错"},
    {8, "服务器返回:信息长度错"},
    {9, "服务器返回:指令操作失败"},
    {10, "服务器返回:客户端注册失败"},
    {11, "服务器返回:企业信息注册失败"},
    {12, "服务器返回:查询余额失败"},
    {13, "服务器返回:充值失败"},
    {14, "服务器返回:手机转移失败"},
    {15, "服务器返回:手机扩展转移失败"},
    {16, "服务器返回:取消转移失败"},
    {17, "服务器返回:发送信息失败"},
    {18, "服务器返回:发送定时信息失败 序列号非法或者余额不足"},
    {19, "服务器返回:接收短信失败"},
    {20, "服务器返回:审核失败"},
    {21, "服务器返回:审核失败"},
    {22, "服务器返回:注销失败"},
    {23, "服务器返回:注册号码不存在"},
    {24, "服务器返回:注册号码未注册"},
    {25, "服务器返回:注册号码密码修改失败"},
    {26, "服务器返回:获取代理信息错误"},
    {27, "服务器返回:查询单条短信费用错误码"},
    {100, "序列号码为空或无效"},
    {101, "网络故障"},
    {102, "短信发送失败，因为部分手机号码不正确"},
    {103, "注册企业基本信息失败，当软件注册号码注册成功,但整体还是失败，要重新注册"},
    {104, "注册信息填写不完整"},
    {105, "参数指针为空"},
    {106, "卡号或密码为空或无效"},
    {107, "手机号码为空或分割无效"},
    {108, "手机号码分割符号不正确"},
    {109, "部分手机号码不正确，已删除，其余手机号码被发送"},
    {110, "短信内容为空或超长（70个汉字）"},
    {111, "附加号码过长（8位）"},
    {112, "定时时间为空或格式不正确"},
    {113, "定时时间为空或格式不正确"},
    {114, "得到标识错误"},
    {122, "接口调用异常"},
    {125, "初始化通讯SOCKET失败"},
    {126, "获取响应值失败"},
    {201, "计费失败，请充值"},
    {999, "函数调用频率过快"},
    {-1, "加载 EUCPComm.DLL 动态库失败"},
};

}  // namespace

ESAPI_Proxy::ESAPI_Proxy(Ui& ui, ReceivedBuffer& buffer, const std::filesystem::path& programFolder)
    : m_ui(ui), m_buffer(buffer) {
    // The library is opened here, so every later wrapper call depends on the m_hLibrary set by
    // Load; a failure only shows a message and leaves the handle null.
    Load(programFolder);
}

ESAPI_Proxy::~ESAPI_Proxy() {
    // Closes only a handle that Load actually obtained.
    if (m_hLibrary) dlclose(m_hLibrary);
}

void ESAPI_Proxy::Load(const std::filesystem::path& programFolder) {
    std::error_code error;
    std::filesystem::path local = programFolder / kLibraryName;
    // The error_code form of exists does not throw; an unreadable folder simply counts as not
    // there.
    bool inProgramFolder = !programFolder.empty() && std::filesystem::exists(local, error);
    // A bare name makes dlopen use the system search path; RTLD_NOW resolves all symbols at load
    // time, so unresolved dependencies fail here and not at the first call.
    m_hLibrary = dlopen(inProgramFolder ? local.c_str() : kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (m_hLibrary) return;
    // Not found at all is told apart from a library that is there but will not load.
    const char* reason = dlerror();
    // "Not found" is reported only for the search-path case; a file that is present in the program
    // folder but fails to load always gets the load-failure message.
    bool missing = !inProgramFolder && reason && std::strstr(reason, "No such file");
    m_ui.MessageBox(missing ? "未找到动态库:EUCPComm.DLL!" : "LoadLibrary() EUCPComm.DLL 失败!",
                    MsgButtons::Ok, MsgIcon::None);
}

void* ESAPI_Proxy::Export(const char* name) const {
    // Each wrapper resolves its symbol anew on every call; a null handle or an unknown name gives
    // null, which the wrappers turn into -1.
    return m_hLibrary ? dlsym(m_hLibrary, name) : nullptr;
}

int ESAPI_Proxy::SetProxy(const std::string& host, const std::string& port, const std::string& user,
                          const std::string& password) {
    // The cast fixes the signature the export is called with: four writable strings and an int
    // result.
    auto call = reinterpret_cast<int (*)(char*, char*, char*, char*)>(Export("SetProxy"));
    if (!call) return -1;
    Arg a(host, kShortBuffer), b(port, kShortBuffer), c(user, kShortBuffer),
        d(password, kShortBuffer);
    // The Arg buffers outlive the call because Aside blocks until the library returns.
    return Aside([&] { return call(*a, *b, *c, *d); });
}

int ESAPI_Proxy::CancelTransfer(const std::string& serial) {
    auto call = reinterpret_cast<int (*)(char*)>(Export("CancelTransfer"));
    if (!call) return -1;
    Arg sn(serial, kShortBuffer);
    return Aside([&] { return call(*sn); });
}

int ESAPI_Proxy::RegistryTransfer(const std::string& serial, const std::string& mobile) {
    auto call = reinterpret_cast<int (*)(char*, char*)>(Export("RegistryTransfer"));
    if (!call) return -1;
    Arg sn(serial, kShortBuffer), number(mobile, kShortBuffer);
    return Aside([&] { return call(*sn, *number); });
}

int ESAPI_Proxy::SetKey(const std::string& key) {
    auto call = reinterpret_cast<int (*)(char*)>(Export("SetKey"));
    if (!call) return -1;
    Arg text(key, kShortBuffer);
    return Aside([&] { return call(*text); });
}

int ESAPI_Proxy::GetBalance(const std::string& serial, std::string& balance) {
    auto call = reinterpret_cast<int (*)(char*, char*)>(Export("GetBalance"));
    if (!call) return -1;
    // out starts as 200 zero bytes for the library to write into.
    Arg sn(serial, kShortBuffer), out(std::string(), kShortBuffer);
    int code = Aside([&] { return call(*sn, *out); });
    // strnlen caps the read at the buffer size. The text is copied whatever code the library
    // returned; it is empty when the library wrote nothing.
    balance = std::string(*out, strnlen(*out, kShortBuffer));
    return code;
}

int ESAPI_Proxy::GetPrice(const std::string& serial, std::string& price) {
    auto call = reinterpret_cast<int (*)(char*, char*)>(Export("GetPrice"));
    if (!call) return -1;
    Arg sn(serial, kShortBuffer), out(std::string(), kShortBuffer);
    int code = Aside([&] { return call(*sn, *out); });
    price = std::string(*out, strnlen(*out, kShortBuffer));
    return code;
}

int ESAPI_Proxy::SendSMS(const std::string& serial, const std::string& mobiles,
                         const std::string& text, const std::string& priority) {
    auto call = reinterpret_cast<int (*)(char*, char*, char*, char*)>(Export("SendSMS"));
    if (!call) return -1;
    // Numbers and content get 24576-byte buffers, the serial 200 and the priority 1024; longer
    // input is cut to the buffer size minus one byte.
    Arg sn(serial, kShortBuffer), numbers(mobiles, kLongBuffer), content(text, kLongBuffer),
        level(priority, kMediumBuffer);
    return Aside([&] { return call(*sn, *numbers, *content, *level); });
}

int ESAPI_Proxy::SendSMSEx(const std::string& serial, const std::string& mobiles,
                           const std::string& text, const std::string& extension,
                           const std::string& priority) {
    auto call = reinterpret_cast<int (*)(char*, char*, char*, char*, char*)>(Export("SendSMSEx"));
    if (!call) return -1;
    Arg sn(serial, kShortBuffer), numbers(mobiles, kLongBuffer), content(text, kLongBuffer),
        ext(extension, kMediumBuffer), level(priority, kMediumBuffer);
    return Aside([&] { return call(*sn, *numbers, *content, *ext, *level); });
}

int ESAPI_Proxy::SendScheSMS(const std::string& serial, const std::string& mobiles,
                             const std::string& text, const std::string& time,
                             const std::string& priority) {
    auto call = reinterpret_cast<int (*)(char*, char*, char*, char*, char*)>(Export("SendScheSMS"));
    if (!call) return -1;
    Arg sn(serial, kShortBuffer), numbers(mobiles, kLongBuffer), content(text, kLongBuffer),
        when(time, kMediumBuffer), level(priority, kMediumBuffer);
    return Aside([&] { return call(*sn, *numbers, *content, *when, *level); });
}

int ESAPI_Proxy::SendScheSMSEx(const std::string& serial, const std::string& mobiles,
                               const std::string& text, const std::string& time,
                               const std::string& extension, const std::string& priority) {
    auto call = reinterpret_cast<int (*)(char*, char*, char*, char*, char*, char*)>(
        Export("SendScheSMSEx"));
    if (!call) return -1;
    Arg sn(serial, kShortBuffer), numbers(mobiles, kLongBuffer), content(text, kLongBuffer),
        when(time, kMediumBuffer), ext(extension, kMediumBuffer), level(priority, kMediumBuffer);
    return Aside([&] { return call(*sn, *numbers, *content, *when, *ext, *level); });
}

int ESAPI_Proxy::ReceiveSMS(const std::string& serial) {
    // Replies go to the proxy's own buffer, capped at kReplyLimit (999).
    return Receive(serial, m_buffer, kReplyLimit);
}

int ESAPI_Proxy::ReceiveSMS(const std::string& serial, ReceivedBuffer& into) {
    // The buffer's own capacity serves as the limit, so the limit is as large as into can take.
    return Receive(serial, into, into.Capacity());
}

int ESAPI_Proxy::Receive(const std::string& serial, ReceivedBuffer& into, int limit) {
    auto call = reinterpret_cast<int (*)(char*, ReplyCallback)>(Export("ReceiveSMS"));
    if (!call) return -1;
    Arg sn(serial, kShortBuffer);
    // The callback runs on the thread that makes the call.
    return Aside([&] {
        const Receiving previous = t_receiving;
        t_receiving = {&into, limit};
        const int code = call(*sn, OnReply);
        t_receiving = previous;
        return code;
    });
}

std::string ESAPI_Proxy::ErrorText(int code) {
    // A linear scan; the first entry with a matching code supplies the text.
    for (const ErrorEntry& entry : kErrors)
        if (entry.code == code) return entry.text;
    // Any code not in the table, for example 5, gives the fixed prefix followed by "5".
    return "其它错误值:" + std::to_string(code);
}

void ESAPI_Proxy::ShowError(int code) {
    m_ui.MessageBox(ErrorText(code), MsgButtons::Ok, MsgIcon::None);
}

void ESAPI_Proxy::StoreReply(ReceivedBuffer& buffer, const char* mobile, const char* content,
                             const char* time, const int* flag, int limit) {
    // A missing or zero flag drops the reply before anything is stored.
    if (!flag || *flag == 0) return;
    // Null strings become empty ones and the fourth field is left empty; Append receives the
    // limit.
    buffer.Append({mobile ? mobile : "", content ? content : "", time ? time : "", ""}, limit);
}

}  // namespace mervane
