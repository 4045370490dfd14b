#!/usr/bin/python3
"""Writes the site's service worker: the list of the site's files and a version made of their
contents, so that a new build is a new worker, which the browser installs by itself.

    make-sw.py SITE-FOLDER TEMPLATE
"""
import hashlib
import json
import os
import sys

site, template = sys.argv[1], sys.argv[2]
files = []
for root, _, names in os.walk(site):
    for n in names:
        rel = os.path.relpath(os.path.join(root, n), site).replace(os.sep, '/')
        if rel != 'sw.js':
            files.append(rel)
files.sort()
h = hashlib.sha256()
for rel in files:
    h.update(rel.encode() + b'\0')
    with open(os.path.join(site, rel), 'rb') as f:
        h.update(hashlib.sha256(f.read()).digest())
with open(template, encoding='utf-8') as f:
    text = f.read()
text = text.replace('@VERSION@', h.hexdigest()[:16]).replace('@FILES@', json.dumps(['./'] + files))
tmp = os.path.join(site, '.sw.js.tmp')
with open(tmp, 'w', encoding='utf-8') as f:
    f.write(text)
os.replace(tmp, os.path.join(site, 'sw.js'))
