#!/usr/bin/env bats
# The link check of the README and the docs (tools/checks/check-links.sh) on small pages of its own:
# links that name files pass, whatever their anchors, titles or reference form; a link to a
# missing file fails with a line naming the page and the link; links in code, web addresses and
# anchors within a page are not files and are left alone; pages with no link at all fail.

load ../support/script_stubs

setup() {
    pages=$BATS_TEST_TMPDIR/pages
    mkdir -p "$pages/docs"
    touch "$pages/docs/picture.png"
    cat >"$pages/README.md" <<'PAGE'
# A page
![A picture](docs/picture.png "its title") and [the guide](docs/guide.md#a-section).
Web pages are not files: [Debian](https://www.debian.org/), [top](#a-page).
Code is not a link: `[x](missing-in-code.md)`.
```
[y](missing-in-a-block.md)
```
[guide]: docs/guide.md
PAGE
    printf '# Guide\n[back](../README.md)\n' >"$pages/docs/guide.md"
}

@test "pages whose links all name files pass, and say how many they checked" {
    run "$ROOT/tools/checks/check-links.sh" "$pages/README.md" "$pages/docs/guide.md"
    assert_success
    assert_output --partial '4 relative links and images in 2 pages'
}

@test "a link or an image naming a missing file fails, naming the page and the link" {
    # what is put into the guide | the broken target reported
    while IFS='|' read -r line target; do
        printf '# Guide\n[back](../README.md)\n%s\n' "$line" >"$pages/docs/guide.md"
        run "$ROOT/tools/checks/check-links.sh" "$pages/README.md" "$pages/docs/guide.md"
        assert_failure
        assert_output --partial "docs/guide.md links to $target, which does not exist"
    done <<'CASES'
[gone](gone.md)|gone.md
![gone](pictures/gone.png)|pictures/gone.png
[gone](../docs/gone.md#part)|../docs/gone.md#part
[gone]: elsewhere/gone.md|elsewhere/gone.md
CASES
}

@test "pages with no relative link at all fail" {
    printf '# Nothing\n[Debian](https://www.debian.org/)\n' >"$pages/README.md"
    run "$ROOT/tools/checks/check-links.sh" "$pages/README.md"
    assert_failure
    assert_output --partial 'no relative links found'
}
