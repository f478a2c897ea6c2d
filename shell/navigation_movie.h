#pragma once

#include <map>
#include <string>

namespace mervane {

// What plays the movie: the window's CShockwaveFlash. Texts are GBK.
class MoviePlayer {
public:
    virtual ~MoviePlayer() = default;
    virtual bool LoadMovie(int layer, const std::string& path) = 0;
    virtual void Play() = 0;
    virtual void SetVariable(const std::string& name, const std::string& value) = 0;
};

// The navigation movie as the program drives it: load, play, set variables. The movie is never
// asked for a value; the last value of each variable is remembered here so that the program
// (and its tests) can read it back.
class NavigationMovie {
public:
    void Attach(MoviePlayer* player) { m_player = player; }

    void Load(const std::string& path);
    // Sets a variable; the player sees every set in order (it reacts to the order, e.g.
    // "m_ActivePage" before "SetActivePage").
    void SetVariable(const std::string& name, const std::string& value);
    // The last value set, or empty.
    const std::string& Variable(const std::string& name) const;
    bool WasSet(const std::string& name) const { return m_values.count(name) != 0; }
    const std::map<std::string, std::string>& Variables() const { return m_values; }

private:
    MoviePlayer* m_player = nullptr;
    std::map<std::string, std::string> m_values;
};

}  // namespace mervane
