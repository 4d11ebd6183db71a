#pragma once

namespace kalmora {

// Gives the open file `to` what says who may use the open file `from`
// beyond its mode, and what the user keeps on it: its POSIX ACL (the
// attribute system.posix_acl_access) and its user.* extended attributes.
// Those that `to` has and `from` lacks, as an ACL taken from the folder's
// default entries, are removed, so that `to` is neither wider nor narrower
// than `from`. Says false where any of them could not be read, set or
// removed; true where the file system keeps none.
bool CopyAccessAttributes(int from, int to);

}  // namespace kalmora
