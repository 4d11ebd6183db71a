#!/bin/sh
# The file releases against the history: each line is a version and a full
# commit, newest first, no newer than the tree's version; each version has
# its entry in debian/changelog, and the commit recorded for it is in this
# clone with that version at the top of its debian/changelog.
#   releases_test.sh SOURCE
. "$(dirname "$0")/../../testing/preamble.sh"
source=$1
git -C "$source" rev-parse --git-dir >/dev/null 2>&1 || skip "$source is not a git clone"
[ "$(git -C "$source" rev-parse --is-shallow-repository)" = false ] ||
  skip "$source is a shallow clone (git fetch --unshallow)"
changelog_versions() { sed -n 's/^kalmora (\([^)]*\)).*/\1/p'; }
tree=$(changelog_versions < "$source/debian/changelog" | head -n 1)
newer=$tree
count=0
grep -v -e '^#' -e '^$' "$source/releases" > "$stage/releases"
while read -r version commit rest; do
  context="releases: $version"
  [ -z "$rest" ] && printf '%s\n' "$commit" | grep -Eqx '[0-9a-f]{40}' ||
    fail "not a version and a full commit"
  if [ "$count" -eq 0 ]; then
    dpkg --compare-versions "$version" le "$newer" || fail "newer than the tree's $tree"
  else
    dpkg --compare-versions "$version" lt "$newer" || fail "not older than $newer above it"
  fi
  changelog_versions < "$source/debian/changelog" | grep -Fqx "$version" ||
    fail "no entry in debian/changelog"
  git -C "$source" cat-file -e "$commit^{commit}" 2>/dev/null ||
    fail "the commit $commit is not in this clone"
  released=$(git -C "$source" show "$commit:debian/changelog" | changelog_versions | head -n 1)
  [ "$released" = "$version" ] || fail "the commit $commit is at $released"
  newer=$version
  count=$((count + 1))
done < "$stage/releases"
context=""
[ "$count" -gt 0 ] || fail "the file releases records no release"
echo "PASS: $count releases, each at its commit"
