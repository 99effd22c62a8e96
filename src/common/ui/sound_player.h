#pragma once
// Plays the wave files of the "sounds" folder without waiting. A machine without audio plays
// nothing and says nothing. User-interface thread only.

#include <QString>

#include <map>
#include <memory>

class QSoundEffect;

namespace vtx {

class SoundPlayer {
public:
    SoundPlayer();
    virtual ~SoundPlayer();
    // `file` is relative to the application folder, e.g. "sounds/pop.wav".
    virtual void Play(const QString& file);

private:
    std::map<QString, std::unique_ptr<QSoundEffect>> effects_;
};

}  // namespace vtx
