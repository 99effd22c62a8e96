#include "common/ui/sound_player.h"

#include <QDir>
#include <QSoundEffect>
#include <QUrl>

namespace vtx {

SoundPlayer::SoundPlayer() = default;
SoundPlayer::~SoundPlayer() = default;

void SoundPlayer::Play(const QString& file) {
    auto& effect = effects_[file];
    if (!effect) {
        effect = std::make_unique<QSoundEffect>();
        effect->setSource(QUrl::fromLocalFile(QDir::current().absoluteFilePath(file)));
    }
    effect->play();
}

}  // namespace vtx
