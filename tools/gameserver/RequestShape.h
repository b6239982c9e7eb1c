#pragma once

#include "tools/gameserver/FormBody.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace GameServer
{

// A failed reply: status 0, then the refusal's code.
std::string Refusal(int code);

// A whole decimal integer, nothing before or after it.
std::optional<int64_t> ParseId(const std::string& text);

// A digest as the client writes it: lower-case hex digits, 40 of them for
// SHA-1.
bool IsDigest(const std::string& text, size_t length = 40);

// The fields of a request's proof (its time, nonce and session), which
// the request proof checks and every request may carry.
bool IsProofField(const std::string& name);

// The client version first, then exactly the listed fields, each once, and
// the password digest where the account has one (and the request's time,
// nonce and session, which the request proof checks); the signature, the
// device's digest and the password digest are digests.
bool HasShape(const FormBody& f, const std::vector<const char*>& fields);

} // namespace GameServer
