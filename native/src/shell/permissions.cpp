#include "shell/permissions.h"

#include <algorithm>

#include "util/name_text.h"

namespace qb {

namespace {

bool grant_matches(const CommandGrant& grant, std::string_view window, std::string_view command) {
  return (grant.window == "*" || grant.window == window) && grant.command == command;
}

}  // namespace

bool is_facility_command(std::string_view command) { return command.substr(0, kFacilityCommandPrefix.size()) == kFacilityCommandPrefix; }

bool facility_command_allowed(const PermissionData& permissions, std::string_view window, std::string_view command) {
  auto matches = [&](const CommandGrant& g) { return grant_matches(g, window, command); };
  // A denial wins over any grant.
  if (std::any_of(permissions.denied.begin(), permissions.denied.end(), matches)) return false;
  return std::any_of(permissions.allowed.begin(), permissions.allowed.end(), matches);
}

std::string command_not_allowed_text(const std::string& command) {
  return "Command " + echoed_name(command) + " not allowed by ACL";
}

}  // namespace qb
