#!/usr/bin/env python3
"""The README's waybar example is a whole waybar configuration: one JSON
object whose module lists name "custom/svatek" and which holds that module's
own block, running --today --json every minute with its tooltip; the
i3blocks block refreshes every minute too."""
import json
import re
import sys

readme = open(sys.argv[1], encoding="utf-8").read()
blocks = re.findall(r"```json\n(.*?)```", readme, re.S)
assert blocks, "no JSON block in the README"
config = json.loads(blocks[0])
assert isinstance(config, dict), "a waybar configuration is one object"
lists = [value for key, value in config.items() if key.startswith("modules-")]
assert any("custom/svatek" in modules for modules in lists), "the module is in no module list"
module = config["custom/svatek"]
assert module["exec"] == "kalmora --today --json", module
assert module["return-type"] == "json", "the module reads the tooltip and classes"
assert module.get("tooltip", True) is not False, "the tooltip shows"
assert isinstance(module["interval"], int) and module["interval"] <= 60, \
    "the new day shows within a minute after midnight"
assert re.search(r"\[svatek\]\ncommand=kalmora --today[^\n]*\ninterval=60\n", readme), \
    "the i3blocks block refreshes every minute"
print("PASS")
