#!/usr/bin/env python3
"""The README's waybar example is a whole waybar configuration: one JSON
object whose module lists name "custom/svatek" and which holds that module's
own block, running the launcher's --today."""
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
assert module["exec"].startswith("kalmora --today"), module
assert isinstance(module["interval"], int)
print("PASS")
