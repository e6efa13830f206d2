#!/usr/bin/env python3
"""install-npm-sources.sh against a registry that takes the connection and never answers:
it ends with 77 (the font check's skip) and says so, instead of waiting out npm's retries.
usage: npm_unreachable.py INSTALL_NPM_SOURCES"""
import os
import socket
import subprocess
import sys
import tempfile

script = sys.argv[1]
with socket.socket() as silent, tempfile.TemporaryDirectory() as tmp:
    silent.bind(("127.0.0.1", 0))
    silent.listen(16)
    registry = f"http://127.0.0.1:{silent.getsockname()[1]}/"
    env = dict(os.environ, npm_config_registry=registry, npm_config_cache=os.path.join(tmp, "cache"),
               npm_config_logs_dir=os.path.join(tmp, "logs"))
    run = subprocess.run(["sh", script, os.path.join(tmp, "npm")], env=env, capture_output=True, text=True)
if run.returncode != 77 or "does not answer" not in run.stderr:
    print(f"FAIL: status {run.returncode}, said: {run.stderr.strip()}")
    sys.exit(1)
print(f"status 77: {run.stderr.strip()}")
