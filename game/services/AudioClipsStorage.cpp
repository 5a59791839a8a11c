/*
 * Builds the asset by moving the by-value clip pointers and effects into its members; the getters
 * lend references.
 */
#include "game/services/AudioClipsStorage.h"

#include <utility>

namespace game {

AudioClipsStorage::AudioClipsStorage(engine::AudioClipPtr buttonClick, engine::AudioClipPtr win, engine::AudioClipPtr lose,
                                     Effects effects)
    : m_ButtonClick(std::move(buttonClick)), m_Win(std::move(win)), m_Lose(std::move(lose)), m_Effects(std::move(effects)) {}

}  // namespace game
