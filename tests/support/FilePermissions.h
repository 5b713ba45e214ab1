#pragma once

namespace testing_support {

// Whether file permissions bind this process: false for root and for any
// process allowed to override them, where a read-only file is writable.
bool FilePermissionsBind();

// Why a permission case does not run where they do not bind.
inline constexpr const char* kPermissionsDoNotBind =
    "file permissions do not bind this user; the permission cases run unprivileged in their own ctest entry";

}  // namespace testing_support
