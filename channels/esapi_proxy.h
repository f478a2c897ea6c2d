#pragma once

#include <filesystem>
#include <string>

namespace mervane {

class ReceivedBuffer;
class Ui;

// The adapter of SMS channel 0: every operation calls the SDK library libEUCPComm.so by the
// export's name; the library does the network work. Without the library every operation
// answers -1. Texts are GBK.
class ESAPI_Proxy {
public:
    static constexpr const char* kLibraryName = "libEUCPComm.so";
    // Buffer sizes of the arguments, terminator included; longer texts are cut.
    static constexpr std::size_t kShortBuffer = 200;
    static constexpr std::size_t kLongBuffer = 24576;
    static constexpr std::size_t kMediumBuffer = 1024;
    // One poll of this channel keeps at most this many replies.
    static constexpr int kReplyLimit = 999;

    // Loads the library from the program folder, else from the system's search path; tells the
    // user through ui when it cannot. Replies of ReceiveSMS go into buffer.
    ESAPI_Proxy(Ui& ui, ReceivedBuffer& buffer, const std::filesystem::path& programFolder);
    ~ESAPI_Proxy();
    ESAPI_Proxy(const ESAPI_Proxy&) = delete;
    ESAPI_Proxy& operator=(const ESAPI_Proxy&) = delete;

    bool Loaded() const { return m_hLibrary != nullptr; }

    int SetProxy(const std::string& host, const std::string& port, const std::string& user,
                 const std::string& password);
    int CancelTransfer(const std::string& serial);
    int RegistryTransfer(const std::string& serial, const std::string& mobile);
    int SetKey(const std::string& key);
    // The amount the library writes (at most 199 bytes) goes into balance / price.
    int GetBalance(const std::string& serial, std::string& balance);
    int GetPrice(const std::string& serial, std::string& price);
    int SendSMS(const std::string& serial, const std::string& mobiles, const std::string& text,
                const std::string& priority);
    int SendSMSEx(const std::string& serial, const std::string& mobiles, const std::string& text,
                  const std::string& extension, const std::string& priority);
    int SendScheSMS(const std::string& serial, const std::string& mobiles, const std::string& text,
                    const std::string& time, const std::string& priority);
    int SendScheSMSEx(const std::string& serial, const std::string& mobiles,
                      const std::string& text, const std::string& time,
                      const std::string& extension, const std::string& priority);
    // Polls the replies; the library hands each one to the reply callback before it returns.
    // The callback fills the proxy's own buffer up to kReplyLimit entries...
    int ReceiveSMS(const std::string& serial);
    // ...or into, up to its capacity: the library hands a reply out only once, so a poll that
    // keeps what it does not store this time takes them all.
    int ReceiveSMS(const std::string& serial, ReceivedBuffer& into);

    // The message box text of a library code.
    static std::string ErrorText(int code);
    void ShowError(int code);

    // The buffer the library's callback fills.
    ReceivedBuffer& Buffer() { return m_buffer; }

    // The reply callback's rule: stores an entry only when flag is given and nonzero, and only
    // while the buffer holds fewer than limit entries.
    static void StoreReply(ReceivedBuffer& buffer, const char* mobile, const char* content,
                           const char* time, const int* flag, int limit = kReplyLimit);

private:
    void Load(const std::filesystem::path& programFolder);
    int Receive(const std::string& serial, ReceivedBuffer& into, int limit);
    void* Export(const char* name) const;

    Ui& m_ui;
    ReceivedBuffer& m_buffer;
    void* m_hLibrary = nullptr;
};

}  // namespace mervane
