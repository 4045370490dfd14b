#pragma once
// Local key-value stores: small named maps of text keys to text values that
// survive restarts of the game once they have been written out with flush().
//
// The game keeps its saved game, the install marker and the end-of-game marker
// in such stores. Everything runs on the frame thread; nothing here is locked.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace eng {

class KeyValueStore {
public:
    virtual ~KeyValueStore() = default;

    virtual std::optional<std::string> get(std::string_view key) const = 0;
    virtual void set(std::string_view key, std::string value) = 0;
    virtual void remove(std::string_view key) = 0;
    virtual bool has(std::string_view key) const = 0;
    // Every key, in byte order.
    virtual std::vector<std::string> keys() const = 0;
    // Writes the store out. Answers true only when the data is safely on disk;
    // on false the previously written content is still there, untouched.
    virtual bool flush() = 0;
    // Deletes the whole store: its data now and its file on disk.
    virtual void clear() = 0;
    virtual const std::string& name() const = 0;
};

class StoreService {
public:
    virtual ~StoreService() = default;
    // Opens the store of that name. While a store object lives, the same name
    // answers that same object; once the last reference is gone, the next open
    // reads what was last flushed.
    virtual std::shared_ptr<KeyValueStore> open(std::string_view name) = 0;
    // Whether flushes are meant to reach the disk: false for a copy of the game that was told at
    // its start that it saves nothing (another copy holds the folder). A flush that fails while
    // this is true is a save that failed.
    virtual bool saves() const { return true; }
};

// A store held in a map; the file store builds on it, and so does the memory
// service below. flush() and clear() are for subclasses to give a meaning.
class MapStore : public KeyValueStore {
public:
    using Map = std::map<std::string, std::string, std::less<>>;

    explicit MapStore(std::string name, Map data = {}) : name_(std::move(name)), data_(std::move(data)) {}

    std::optional<std::string> get(std::string_view key) const override {
        auto it = data_.find(key);
        if (it == data_.end()) return std::nullopt;
        return it->second;
    }
    void set(std::string_view key, std::string value) override {
        auto it = data_.find(key);
        if (it == data_.end())
            data_.emplace(std::string(key), std::move(value));
        else
            it->second = std::move(value);
    }
    void remove(std::string_view key) override {
        auto it = data_.find(key);
        if (it != data_.end()) data_.erase(it);
    }
    bool has(std::string_view key) const override { return data_.find(key) != data_.end(); }
    std::vector<std::string> keys() const override {
        std::vector<std::string> out;
        out.reserve(data_.size());
        for (const auto& [k, v] : data_) out.push_back(k);
        return out;
    }
    bool flush() override { return false; }
    void clear() override { data_.clear(); }
    const std::string& name() const override { return name_; }

    const Map& data() const { return data_; }

protected:
    std::string name_;
    Map data_;
};

// Stores that live in memory only, for tests that do not care about files.
// It behaves like the file stores all the same: a flush copies the store to a
// "disk" that the service keeps, and a store opened again after every
// reference to it was dropped starts from that copy, so unflushed changes are
// lost exactly as they are across a real restart. failFlushes(true) makes
// every flush answer false and keep the previous copy, like a full disk.
class MemoryStoreService : public StoreService {
public:
    std::shared_ptr<KeyValueStore> open(std::string_view name) override {
        auto it = live_.find(name);
        if (it != live_.end()) {
            if (auto alive = it->second.lock()) return alive;
        }
        auto disk = disk_->find(name);
        auto store = std::make_shared<Store>(std::string(name), disk == disk_->end() ? MapStore::Map{} : disk->second,
                                             disk_, failing_);
        live_[std::string(name)] = store;
        return store;
    }

    void failFlushes(bool fail) { *failing_ = fail; }
    // What the last successful flush of that store wrote, if anything.
    std::optional<MapStore::Map> flushed(std::string_view name) const {
        auto it = disk_->find(name);
        if (it == disk_->end()) return std::nullopt;
        return it->second;
    }

private:
    using Disk = std::map<std::string, MapStore::Map, std::less<>>;

    class Store : public MapStore {
    public:
        Store(std::string name, Map data, std::shared_ptr<Disk> disk, std::shared_ptr<bool> failing)
            : MapStore(std::move(name), std::move(data)), disk_(std::move(disk)), failing_(std::move(failing)) {}
        bool flush() override {
            if (*failing_) return false;
            (*disk_)[name_] = data_;
            return true;
        }
        void clear() override {
            data_.clear();
            auto it = disk_->find(name_);
            if (it != disk_->end()) disk_->erase(it);
        }

    private:
        std::shared_ptr<Disk> disk_;
        std::shared_ptr<bool> failing_;
    };

    std::shared_ptr<Disk> disk_ = std::make_shared<Disk>();
    std::shared_ptr<bool> failing_ = std::make_shared<bool>(false);
    std::map<std::string, std::weak_ptr<Store>, std::less<>> live_;
};

}  // namespace eng
