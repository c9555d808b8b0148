#include "platform/store/SettingsStore.h"
