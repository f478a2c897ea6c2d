#include "messaging/unsubscriber.h"

#include <optional>

#include "addressbook/address_book.h"
#include "addressbook/blacklist.h"
#include "addressbook/card_list.h"
#include "addressbook/contact_group_file.h"
#include "addressbook/unsubscribe_log.h"
#include "common/files.h"
#include "common/timestamp.h"
#include "messaging/blacklist_keys.h"
#include "messaging/recipient_number.h"
#include "messaging/unsubscribe_words.h"

namespace mervane {

namespace {

struct Leaving {
    std::string number;  // as the card stores it: the send lists' key of the sender
    std::string sender;  // as the reply gave it
    const std::string* text;
};

}  // namespace

std::string Unsubscriber::GroupFileForLog() {
    return std::string("NameCard/") + Blacklist::GroupName() + ".txt";
}

std::string Unsubscriber::NameOf(const std::string& number, const std::string& key) const {
    if (m_lookup) {
        if (std::string name = m_lookup(number); !name.empty()) return name;
        if (std::string name = m_lookup(key); !name.empty()) return name;
    }
    return key;
}

Unsubscriber::Result Unsubscriber::Apply(std::span<const RecordEntry> replies,
                                         const UnsubscribeWords& words) const {
    Result result;
    std::vector<Leaving> leaving;
    for (const RecordEntry& entry : replies) {
        if (!words.Matches(entry.record.text)) continue;
        // A sender that is no number can be on no send list: there is nothing to refuse.
        const std::optional<std::string> number = recipient_number::Accept(entry.record.numbers);
        if (!number) continue;
        leaving.push_back({recipient_number::Key(*number), *number, &entry.record.text});
    }
    if (leaving.empty()) return result;

    AddressBook book(m_programFolder);
    book.LoadGroupList();
    std::optional<std::size_t> group = book.Groups().Find(Blacklist::GroupName());
    // The working folder is made at start-up; a program folder used only from the command
    // line may not have it yet.
    if (!group && files::MakeDir(book.Folder()) &&
        book.AddGroup(Blacklist::GroupName()).change == AddressBook::GroupChange::Done)
        group = book.Groups().Find(Blacklist::GroupName());
    // An unreadable blacklist is never written over with these cards alone.
    const std::filesystem::path file =
        group ? book.GroupFile(book.Groups().Name(*group)) : std::filesystem::path();
    const std::optional<std::vector<NameCard>> cards =
        group ? ContactGroupFile::Read(file) : std::nullopt;
    if (!cards) {
        result.failed = leaving.size();
        return result;
    }

    NumberKeySet keys = BlacklistKeys::Of(*cards);
    std::vector<NameCard> added;
    std::vector<const Leaving*> logged;
    for (const Leaving& one : leaving) {
        if (!keys.Insert(one.number)) continue;  // on it already (or twice in this poll)
        NameCard card;
        card.Set(CardField::Name, NameOf(one.sender, one.number));
        card.Set(CardField::Mobile, one.number);
        card.Set(CardField::SmsSubscription, kYes);
        card.Set(CardField::MmsSubscription, kYes);
        DeriveCarrierAndRegion(card, {});
        added.push_back(std::move(card));
        logged.push_back(&one);
    }
    if (added.empty()) return result;
    if (!ContactGroupFile::Append(file, added)) {
        result.failed = added.size();
        return result;
    }
    const UnsubscribeLog log(m_programFolder);
    const std::string now = timestamp::Now14();
    for (const Leaving* one : logged) {
        log.Append({now, one->number, *one->text, GroupFileForLog()});
        result.numbers.push_back(one->number);
    }
    return result;
}

}  // namespace mervane
