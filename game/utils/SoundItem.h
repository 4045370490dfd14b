#pragma once
// One registered sound: its id, its source, its own volume, its parent and its full-scale volume.
#include <memory>
#include <string>

#include "game/utils/SoundSource.h"

namespace game {

class SoundItem {
public:
    const std::string& getId() const { return id_; }
    void setId(std::string v) { id_ = std::move(v); }
    std::shared_ptr<SoundSource> getRef() const { return ref_.lock(); }
    void setRef(std::weak_ptr<SoundSource> r) { ref_ = std::move(r); }
    const std::string& getType() const { return type_; }
    void setType(std::string t) { type_ = std::move(t); }
    double getOwnST() const { return ownST_; }  // the item's own volume
    void setOwnST(double v) { ownST_ = v; }
    std::shared_ptr<SoundItem> getParent() const { return parent_.lock(); }
    void setParent(std::weak_ptr<SoundItem> p) { parent_ = std::move(p); }
    double getSuperVolume() const { return superVolume_; }
    void setSuperVolume(double v) { superVolume_ = v; }

private:
    std::string id_;
    std::weak_ptr<SoundSource> ref_;
    std::string type_;
    double ownST_ = 1;
    std::weak_ptr<SoundItem> parent_;
    double superVolume_ = 1;
};

}  // namespace game
