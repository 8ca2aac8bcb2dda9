# Included by the Makefile: the package lists (NAME.txt here) each make goal needs, those of
# the goals it builds on included.
lists.configure = viewer
lists.build = viewer
lists.run = viewer
lists.install = viewer
lists.test = viewer test
lists.bench = viewer test
lists.screenshots = viewer test screenshots
lists.package = viewer package
lists.sanitize = viewer test
lists.fuzz = viewer test fuzz
lists.windows = viewer windows
lists.test-windows = viewer test windows
lists.arm64 = viewer package arm64
lists.armhf = viewer package armhf
lists.test-arm64 = viewer test arm64
lists.test-armhf = viewer test armhf
lists.check-foreign-install-arm64 = viewer test arm64
lists.check-foreign-install-armhf = viewer test armhf
lists.check-fresh = fresh
lists.check-release = fresh
lists.deb-source = viewer package arm64 deb-source
lists.web = viewer web
lists.test-web = viewer test web
lists.bench-web = viewer test web
