/*
 * Converts between the card editor's form and a card. One table maps each plain text field to its
 * form member, so FromCard and ToInput copy those fields the same way. Only sex, birthday and the
 * two subscriptions get rules of their own.
 */
#include "addressbook/card_form.h"

namespace mervane::card_form {

namespace {

using F = CardField;

struct TextField {
    CardField field;
    std::string NameCardForm::*member;
};
// Sex, birthday, carrier, region and the subscriptions are left out: they need converting, or the
// card list derives them.
constexpr TextField kTextFields[] = {
    {F::Name, &NameCardForm::name},
    {F::Mobile, &NameCardForm::mobile},
    {F::Salutation, &NameCardForm::salutation},
    {F::Company, &NameCardForm::company},
    {F::OfficeAddress, &NameCardForm::officeAddress},
    {F::OfficePhone, &NameCardForm::officePhone},
    {F::Fax, &NameCardForm::fax},
    {F::Postcode, &NameCardForm::postcode},
    {F::Email, &NameCardForm::email},
};

}  // namespace

NameCardForm FromCard(const NameCard& card) {
    NameCardForm form;
    for (const TextField& f : kTextFields) form.*f.member = card.Get(f.field);
    const std::string& sex = card.Get(F::Sex);
    // Any stored sex other than "男" or "女", empty included, selects index 2, the unknown choice.
    form.sex = sex == "男" ? 0 : sex == "女" ? 1 : 2;
    form.birthday = card.Get(F::Birthday);
    form.smsSubscription = card.Get(F::SmsSubscription) == kYes;
    form.mmsSubscription = card.Get(F::MmsSubscription) == kYes;
    return form;
}

NameCardForm ForNewCard() { return NameCardForm{}; }

CardList::CardInput ToInput(const NameCardForm& form) {
    CardList::CardInput input;
    for (const TextField& f : kTextFields) input.card.Set(f.field, form.*f.member);
    // Any index other than 0 and 1 counts as unknown; the sex field is then left unset here and
    // cleared by the card list.
    input.sexUnknown = form.sex != 0 && form.sex != 1;
    if (!input.sexUnknown) input.card.Set(F::Sex, form.sex == 0 ? "男" : "女");
    input.card.Set(F::SmsSubscription, form.smsSubscription ? kYes : kNo);
    input.card.Set(F::MmsSubscription, form.mmsSubscription ? kYes : kNo);
    input.birthdayChanged = form.birthdayChanged;
    if (form.birthdayChanged) input.birthday = form.birthday;
    return input;
}

}  // namespace mervane::card_form
