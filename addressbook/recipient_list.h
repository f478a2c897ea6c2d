#pragma once

#include <cstddef>
#include <string>

namespace mervane {

// A send page's recipient list as the address book fills it ("发送短信", "发送手机报"). The
// recipient lists implement it; the address book knows nothing else of them.
class RecipientList {
public:
    virtual ~RecipientList() = default;
    virtual void Clear() = 0;
    // False when the list is full (the entry is not added).
    virtual bool Add(const std::string& name, const std::string& number) = 0;
    virtual std::size_t Count() const = 0;
};

}  // namespace mervane
