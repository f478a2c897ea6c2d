/*
 * Drives the movie player and remembers each variable's last value so it can be read back.
 */
#include "shell/navigation_movie.h"

namespace mervane {

void NavigationMovie::Load(const std::string& path) {
    if (!m_player) return;
    m_player->LoadMovie(0, path);
    m_player->Play();
}

void NavigationMovie::SetVariable(const std::string& name, const std::string& value) {
    // The value is stored even with no player attached, but a player attached later is not given
    // the earlier values.
    m_values[name] = value;
    if (m_player) m_player->SetVariable(name, value);
}

const std::string& NavigationMovie::Variable(const std::string& name) const {
    static const std::string kEmpty;
    auto it = m_values.find(name);
    return it == m_values.end() ? kEmpty : it->second;
}

}  // namespace mervane
