#pragma once
// Wires a host into the engine: the engine's host service, and delivery of the
// host's messages at the start of every frame on the main thread.
//
// Delivery of one message: the shown object the host names (a name or an
// "A/B" path) is looked up; every component on it whose registered type has
// the operation runs it, with the message's text when the operation takes one
// argument and with nothing when it takes none. A message naming an object or
// an operation that does not exist, or whose text the operation cannot take,
// writes one log line and changes nothing.
#include <string>

#include "platform/host/Host.h"

namespace yw {

class Engine;

// "" when delivered, otherwise what was wrong. Operations are looked up in
// the engine's registry.
std::string DeliverHostMessage(Engine& engine, const HostMessage& m);
// Delivers everything queued so far, in order; messages posted while these
// run wait for the next frame.
void DeliverHostMessages(Engine& engine, HostMessageQueue& queue);

// Makes `host` the engine's host and delivers its messages at the start of
// every frame. While the host covers the game (coversGame), the game hears
// only Escape that frame. The host is not owned and must outlive the engine's frames.
void AttachHost(Engine& engine, Host& host);

// The engine's host, or null when none is attached (every call then fails).
Host* EngineHost(const Engine& engine);

}  // namespace yw
