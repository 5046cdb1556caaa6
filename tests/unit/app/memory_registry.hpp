// An in-memory registry with the two roots, for the start-with-system tests.
// Keys can be made to refuse opening with "access denied".
#pragma once

#include <map>
#include <set>
#include <string>
#include <utility>

#include "shell/registry.hpp"

namespace mirvo::testing {

using namespace mirvo::shell;

// Every key lives in keys_ as a map from (root, path) to its values. Each Key handed out holds a
// reference into that map, so writes through it show up in get() and in later opens, and a Key
// must not outlive the registry.
class MemoryRegistry final : public Registry {
 public:
  using Values = std::map<std::string, RegistryValue>;
  using KeyId = std::pair<RootKey, std::string>;

  // operator[] inserts an empty value map only when the key is missing, so adding a key twice
  // keeps the values it already has.
  void add_key(RootKey root, const std::string& path) { keys_[{root, path}]; }
  bool has_key(RootKey root, const std::string& path) const { return keys_.contains({root, path}); }
  // Creates the key if needed and replaces any value of the same name.
  void set(RootKey root, const std::string& path, const std::string& name, RegistryValue value) {
    keys_[{root, path}][name] = std::move(value);
  }
  // Returns null both for a missing key and for a missing value under an existing key.
  const RegistryValue* get(RootKey root, const std::string& path, const std::string& name) const {
    auto key = keys_.find({root, path});
    if (key == keys_.end()) return nullptr;
    auto value = key->second.find(name);
    return value == key->second.end() ? nullptr : &value->second;
  }
  // Opening or creating the key with write access is refused.
  void deny_writes(RootKey root, const std::string& path) { write_denied_.insert({root, path}); }
  // Every access to the key is refused.
  void deny_all(RootKey root, const std::string& path) { all_denied_.insert({root, path}); }

  // Refusal is checked before existence, so a denied key reports access denied even when it was
  // never added.
  std::expected<std::unique_ptr<RegistryKey>, HResult> open_key(RootKey root, std::string_view path,
                                                               std::uint32_t access) override {
    KeyId id{root, std::string(path)};
    if (auto denied = check(id, access)) return std::unexpected(denied);
    if (!keys_.contains(id)) return std::unexpected(e_file_not_found);
    return std::make_unique<Key>(keys_[id]);
  }
  // Unlike open_key, a missing key is created, but only after the access check passes, so a
  // refused create leaves keys_ unchanged.
  std::expected<std::unique_ptr<RegistryKey>, HResult> create_key(RootKey root, std::string_view path,
                                                                 std::uint32_t access) override {
    KeyId id{root, std::string(path)};
    if (auto denied = check(id, access)) return std::unexpected(denied);
    return std::make_unique<Key>(keys_[id]);
  }
  // Only two codes get their own text; every other code, success included, yields "Error".
  std::string message(HResult code) override {
    switch (code) {
      case e_access_denied: return "Access is denied.";
      case e_invalid_data: return "The data is invalid.";
      default: return "Error";
    }
  }

 private:
  class Key final : public RegistryKey {
   public:
    explicit Key(Values& values) : values_(values) {}
    std::expected<RegistryValue, HResult> query_value(std::string_view name) override {
      auto found = values_.find(std::string(name));
      if (found == values_.end()) return std::unexpected(e_file_not_found);
      return found->second;
    }
    // Replaces the stored type and data together.
    HResult set_value(std::string_view name, std::uint32_t type, const std::vector<std::uint8_t>& data) override {
      values_[std::string(name)] = {type, data};
      return s_ok;
    }
    // erase returns how many entries it removed (0 or 1), which selects success or not found.
    HResult delete_value(std::string_view name) override {
      return values_.erase(std::string(name)) ? s_ok : e_file_not_found;
    }

   private:
    Values& values_;
  };

  // A key denied for all access refuses every request. For a write-denied key, only the bits of
  // key_write that key_read lacks count, so a request for key_read alone still opens it.
  HResult check(const KeyId& id, std::uint32_t access) const {
    if (all_denied_.contains(id)) return e_access_denied;
    if ((access & key_write & ~key_read) && write_denied_.contains(id)) return e_access_denied;
    return s_ok;
  }

  std::map<KeyId, Values> keys_;
  std::set<KeyId> write_denied_;
  std::set<KeyId> all_denied_;
};

}  // namespace mirvo::testing
