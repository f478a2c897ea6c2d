#pragma once

#include "addressbook/card_list.h"
#include "common/ui.h"

// The card editor's form and the card list's cards, both ways.
namespace mervane::card_form {

// The editor opened on a card: its fields, the sex choice ("男", "女", else "未知"), its birthday
// when set, a subscription ticked when it reads "是".
NameCardForm FromCard(const NameCard& card);
// A new card's editor: sex "男", both subscriptions ticked.
NameCardForm ForNewCard();
// What the editor handed back, as the card list takes it.
CardList::CardInput ToInput(const NameCardForm& form);

}  // namespace mervane::card_form
