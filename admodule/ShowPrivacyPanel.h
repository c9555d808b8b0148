#pragma once
// A scene's privacy button: opens the first page of the privacy module that
// outlives scenes (ExtraInfoModule::Instance).
#include "platform/scenefile/TypeRegistry.h"

namespace yw {

class ShowPrivacyPanel : public Component {
 public:
  static constexpr const char* kTypeName = "ShowPrivacyPanel";
  static void Register(TypeRegistry& r);
  void Open();
};

}  // namespace yw
