#pragma once

namespace mervane {

class AddressBook;
class ControlSet;
class NavigationMovie;

// The address trees of the two send pages: every group with the cards that take that kind of
// message, and the movie's contact counts "m_LinkManNumber" (MMS) and "m_LinkManNumber_SMS".
class SendTreesView {
public:
    static void Rebuild(AddressBook& book, ControlSet& controls, NavigationMovie& movie);
};

}  // namespace mervane
