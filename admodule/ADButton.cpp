/*
 * Connects a click on a button to a rewarded video and keeps the unlock in the settings store.
 * OnCreated settles the key and adds the click listener, UnlockRewardAD hands the facade a payment
 * that stores 1 under that key, and Update reads the value back and hides the object. Payment and
 * hiding meet through the store alone, so buttons with the same key vanish together. OpenURL
 * stands apart and logs the reason when an address does not open.
 */
#include "admodule/ADButton.h"

#include <random>

#include "admodule/AdEmpty.h"
#include "game/StoredKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/host/UrlOpener.h"
#include "platform/ui/Button.h"

namespace yw {

namespace {
// 32 lower-case hex digits in groups of 8, 4, 4, 4 and 12. Drawn from the
// system's entropy, not the game's seeded random: a key must be new on every
// creation, also after a restart with the same seed.
std::string NewGuid() {
  std::random_device rd;
  std::string hex;
  static const char* kDigits = "0123456789abcdef";
  // Masking with 15 keeps the low four bits: a draw of 29 gives index 13, the digit d.
  for (int i = 0; i < 32; ++i) hex += kDigits[rd() & 15];
  return hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" +
         hex.substr(16, 4) + "-" + hex.substr(20, 12);
}
}  // namespace

void ADButton::Register(TypeRegistry& r) {
  r.Add<ADButton>()
      .Field("key", &ADButton::key)
      .Field("adKeyType", &ADButton::adKeyType)
      .Op("UnlockRewardAD", &ADButton::UnlockRewardAD)
      .Validate([](const ADButton& b) -> std::string {
        if (b.adKeyType < 0 || b.adKeyType > 2)
          return "adKeyType: " + std::to_string(b.adKeyType) +
                 " is none of 0 (Guid), 1 (ParentName), 2 (Input)";
        if (b.adKeyType == static_cast<int>(AdKeyType::Input) && b.key.empty())
          return "key: an Input key must be set";
        return {};
      });
  r.Add<OpenURL>().Op("OnOpenURL", &OpenURL::OnOpenURL);
}

void ADButton::OnCreated() {
  if (Button* b = object().GetComponent<Button>()) {
    Handle<ADButton> self(this);
    b->AddListener([self] {
      if (ADButton* a = self.get()) a->UnlockRewardAD();
    });
  }
  switch (static_cast<AdKeyType>(adKeyType)) {
    case AdKeyType::ParentName:
      key = object().parent() ? object().parent()->name() : "";
      break;
    case AdKeyType::Guid:
      key = NewGuid();
      break;
    case AdKeyType::Input:
      break;
  }
}

void ADButton::Update() {
  // An empty key, which ParentName leaves when there is no parent, names no unlock and is not
  // looked up.
  if (!key.empty() && stored::Get(engine().store(), keys::IntKey{key, 0}) == 1)
    object().SetShown(false);
}

void ADButton::UnlockRewardAD() {
  AdEmpty* facade = AdEmpty::Instance();
  if (!facade) {
    Log::Write("ADButton: no ad facade (AdEmpty) in this run; \"" + object().Path() +
               "\" stays locked");
    return;
  }
  if (key.empty()) {
    Log::Write("ADButton: \"" + object().Path() + "\" has no key; nothing to unlock");
    return;
  }
  Engine* e = &engine();
  // The payment holds a copy of the key and no pointer to the button, which may be gone when the
  // video ends.
  const std::string k = key;
  facade->ShowRewardPanel("观看视频解锁", [e, k] {
    Log::Write("解锁");
    stored::Set(e->store(), keys::IntKey{k, 0}, 1);
  });
}

void OpenURL::OnOpenURL(std::string url) {
  std::string why;
  if (!OpenAddress(url, why)) Log::Error("OpenURL: " + why);
}

}  // namespace yw
