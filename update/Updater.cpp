#include "Updater.h"

#include <mutex>

namespace lumeth::upd
{

Updater::~Updater() = default;

std::shared_ptr<Updater> Updater::shared()
{
    static std::mutex sharedLock;
    static std::weak_ptr<Updater> sharedInstance;
    std::lock_guard<std::mutex> hold (sharedLock);
    if (auto live = sharedInstance.lock())
        return live;
    std::shared_ptr<Updater> made (new Updater());
    sharedInstance = made;
    return made;
}

UpdateStatus Updater::status() const
{
    const juce::ScopedLock hold (lock);
    return published;
}

} // namespace lumeth::upd
