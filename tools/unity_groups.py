#!/usr/bin/env python3
"""Sorts a target's source files into unity groups of at most N files such
that no two files of a group define the same file-local name (a name in an
anonymous namespace, a static at file scope, a type, alias or macro defined at
file scope): such pairs would clash once compiled as one unit. Files that open
namespaces file-wide ("using namespace") share units only with files that open
the same ones; a file whose local name equals a type or namespace that the
project's headers declare compiles alone (it would hide that name from the
headers of the files after it).

    unity_groups.py SIZE PREFIX OUT.cmake FILE...

writes one set_source_files_properties(... UNITY_GROUP ...) line per file.
"""
import os
import re
import sys

DECL = re.compile(r'^(?:static\s+|inline\s+|const\s+|constexpr\s+|thread_local\s+)*'
                  r'[\w:<>,\*&\s]+?\b([A-Za-z_]\w*)\s*(?:\(|=|\[|;|\{)')
TYPE = re.compile(r'^(?:template\s*<[^>]*>\s*)?(?:struct|class|union|enum(?:\s+class)?)\s+([A-Za-z_]\w*)')
USING = re.compile(r'^(?:using\s+([A-Za-z_]\w*)\s*=|typedef\s.*?\b([A-Za-z_]\w*)\s*;)')
DEFINE = re.compile(r'^\s*#\s*define\s+([A-Za-z_]\w*)')
SKIP = {'operator', 'return', 'if', 'for', 'while', 'switch', 'namespace', 'using', 'template', 'main'}


def strip(text):
    """Drops comments, string and character literals (keeps line breaks)."""
    return re.sub(r'//[^\n]*|/\*.*?\*/|"(?:\\.|[^"\\\n])*"|\'(?:\\.|[^\'\\\n])*\'',
                  lambda m: '\n' * m.group(0).count('\n') if m.group(0).startswith('/*') else
                  ('' if m.group(0).startswith('//') else '""'), text, flags=re.S)


def local_names(path):
    """The names a file defines at namespace scope that no other file sees,
    and the namespaces it opens to the whole file ("using namespace")."""
    names = set()
    directives = set()
    try:
        text = open(path, encoding='utf-8', errors='ignore').read()
    except OSError:
        return names, frozenset()
    for line in text.splitlines():
        m = DEFINE.match(line)
        if m:
            names.add('#' + m.group(1))
    stack = []  # one entry per open brace: 'ns', 'anon' or 'block'
    for line in strip(text).splitlines():
        if line.lstrip().startswith('#'):
            continue
        at_ns_scope = all(k != 'block' for k in stack)
        in_anon = 'anon' in stack
        code = line.strip()
        if at_ns_scope and code.startswith('using namespace '):
            space = code[len('using namespace '):].rstrip(';').strip()
            if space not in ('std', 'std::literals', 'std::chrono_literals', 'std::string_literals'):
                directives.add(space)
        elif at_ns_scope and code:
            m = USING.match(code)
            if m:
                names.add(next(g for g in m.groups() if g))
            elif not code.startswith(('namespace', 'using', '}', '{', 'extern', 'template<>')):
                m = TYPE.match(code)
                if m and not code.endswith(';'):
                    names.add(m.group(1))
                elif in_anon or code.startswith('static '):
                    m = DECL.match(code)
                    if m and m.group(1) not in SKIP:
                        names.add(m.group(1))
        opener = re.match(r'^\s*(?:inline\s+)?namespace\s*([\w:]*)\s*\{', line)
        for i, ch in enumerate(line):
            if ch == '{':
                if opener and i == line.index('{'):
                    stack.append('ns' if opener.group(1) else 'anon')
                else:
                    stack.append('block')
            elif ch == '}' and stack:
                stack.pop()
    return names, frozenset(directives)


HEADER_NAME = re.compile(r'^(?:template\s*<[^>]*>\s*)?(?:class|struct|union|namespace|enum(?:\s+class)?)\s+([A-Za-z_]\w*)'
                         r'|^using\s+([A-Za-z_]\w*)\s*=')


def header_names(root):
    """The types, namespaces and type aliases the project's headers declare:
    a file-local name equal to one of them hides it from the headers that
    files later in a unit include."""
    names = set()
    for top in ('engine', 'src', 'tests'):
        for folder, _, entries in os.walk(os.path.join(root, top)):
            for entry in entries:
                if not entry.endswith(('.h', '.hpp')):
                    continue
                try:
                    text = open(os.path.join(folder, entry), encoding='utf-8', errors='ignore').read()
                except OSError:
                    continue
                for line in strip(text).splitlines():
                    m = HEADER_NAME.match(line)
                    if m:
                        names.add(next(g for g in m.groups() if g))
    return names - SKIP


def main():
    size, prefix, out, files = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    shared = header_names(root)
    # A "using namespace" reaches into every file after it in the unit, so
    # files only share a unit with files that open the same namespaces.
    groups = []  # [files, names, directives]
    for f in sorted(files):
        mine, directives = local_names(f)
        if mine & shared:
            # It would hide a header's name: it compiles on its own.
            groups.append([[f], set(mine), None])
            continue
        for g in groups:
            if g[2] is not None and len(g[0]) < size and g[2] == directives and not (g[1] & mine):
                g[0].append(f)
                g[1] |= mine
                break
        else:
            groups.append([[f], set(mine), directives])
    with open(out, 'w') as o:
        for i, (fs, _, _) in enumerate(groups):
            o.write('set_source_files_properties(\n')
            for f in fs:
                o.write('  "%s"\n' % f)
            o.write('  PROPERTIES UNITY_GROUP %s_%d)\n' % (prefix, i))


if __name__ == '__main__':
    main()
