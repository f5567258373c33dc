// Sets or clears environment variables for one test and restores them.
#pragma once

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

class EnvGuard {
 public:
  EnvGuard() = default;
  EnvGuard(const EnvGuard&) = delete;
  EnvGuard& operator=(const EnvGuard&) = delete;
  ~EnvGuard() {
    for (const auto& [name, value] : mSaved) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }

  // Sets `name`; a null value unsets it.
  EnvGuard& set(const std::string& name, const char* value) {
    remember(name);
    if (value) {
      setenv(name.c_str(), value, 1);
    } else {
      unsetenv(name.c_str());
    }
    return *this;
  }
  // Clears every variable the language choice looks at.
  EnvGuard& clearLanguage() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG", "LANGUAGE"}) set(name, nullptr);
    return *this;
  }

 private:
  void remember(const std::string& name) {
    if (mSaved.count(name)) return;
    const char* old = std::getenv(name.c_str());
    mSaved[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  std::map<std::string, std::optional<std::string>> mSaved;
};
