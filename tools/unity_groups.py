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

    unity_groups.py --units SIZE PREFIX OUTDIR ENTRY FILE...

writes the units themselves instead (OUTDIR/PREFIX_N.cpp, each rewritten only
when its text changes) and prints their paths, separated by ";". A unit
includes its files' opening headers first; then a file-local name that
several files define, or that a header declares, is made the file's own (a
macro around the file's #include), so such files can share a unit (a file
whose opening includes mix with other directives keeps the rules above). ENTRY "MACRO=PREFIX" (or empty) defines MACRO as PREFIX and the
file's stem around each file: the entry point of each of several programs'
files gets its own name.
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


INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def leading_includes(path):
    """The #include lines that open a file (quoted ones made absolute where
    the file lies beside it), or None when other directives are among them."""
    lines = []
    try:
        text = open(path, encoding='utf-8', errors='ignore').read()
    except OSError:
        return None
    in_comment = False
    for line in text.splitlines():
        code = line.strip()
        if in_comment:
            in_comment = '*/' not in code
            continue
        if not code or code.startswith('//'):
            continue
        if code.startswith('/*'):
            in_comment = '*/' not in code
            continue
        m = INCLUDE.match(code)
        if m:
            beside = os.path.join(os.path.dirname(os.path.abspath(path)), m.group(2))
            if m.group(1) == '"' and os.path.exists(beside):
                lines.append('#include "%s"' % os.path.normpath(beside))
            else:
                lines.append(code)
            continue
        if code.startswith('#pragma'):
            continue
        if code.startswith('#'):
            return None
        break
    return lines


def group(files, size, shared, renamed=None):
    """[files] lists: the units. renamed: file -> the names a unit makes the
    file's own (they neither clash nor hide)."""
    groups = []  # [files, names, directives]
    for f in sorted(files):
        mine, directives = local_names(f)
        own = renamed.get(f, frozenset()) if renamed else frozenset()
        mine = mine - own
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
    return [g[0] for g in groups]


IDENT = re.compile(r'[A-Za-z_]\w*')
DERIVES = re.compile(r'\b(?:struct|class)\s+\w+(?:\s+final)?\s*:(?!:)')


def header_tokens(root):
    """Every identifier the project's headers spell."""
    tokens = set()
    for top in ('engine', 'src', 'tests'):
        for folder, _, entries in os.walk(os.path.join(root, top)):
            for entry in entries:
                if entry.endswith(('.h', '.hpp')):
                    try:
                        text = open(os.path.join(folder, entry), encoding='utf-8', errors='ignore').read()
                    except OSError:
                        continue
                    tokens.update(IDENT.findall(strip(text)))
    return tokens


def write_units(size, prefix, outdir, entry, files, root):
    shared = header_names(root)
    tokens = header_tokens(root)
    count = {}
    for f in files:
        for name in local_names(f)[0]:
            count[name] = count.get(name, 0) + 1
    # A unit includes its files' headers first, so the macros that rename a
    # file's names reach only the file's own code.
    includes = {f: leading_includes(f) for f in files}
    renamed = {}
    for f in files:
        if includes[f] is not None:
            # A name the file also spells as a member or qualified (a
            # header's, "x.Name", "space::Name") keeps its spelling, and so
            # does a name a header spells that a file deriving a class also
            # declares inside a body (a member of that name may override one).
            text = strip(open(f, encoding='utf-8', errors='ignore').read())
            derives = DERIVES.search(text) is not None
            renamed[f] = frozenset(n for n in local_names(f)[0]
                                   if not n.startswith('#') and (count[n] > 1 or n in shared)
                                   and not re.search(r'(\.|->|::)\s*%s\b' % n, text)
                                   and not (derives and n in tokens and re.search(
                                       r'^[ \t]+(?!return\b|else\b)(?:[\w:<>\*&]+[ \t]+)+%s\s*\(' % n, text, re.M)))
    macro, _, entry_prefix = entry.partition('=')
    os.makedirs(outdir, exist_ok=True)
    units = []
    for i, unit in enumerate(group(files, size, shared, renamed)):
        text = ''
        seen = set()
        for f in unit:
            for line in includes[f] or []:
                if line not in seen:
                    seen.add(line)
                    text += line + '\n'
        for f in unit:
            stem = re.sub(r'\W', '_', os.path.splitext(os.path.basename(f))[0])
            own = sorted(renamed.get(f, ()))
            if macro:
                text += '#define %s %s%s\n' % (macro, entry_prefix, stem)
            text += ''.join('#define %s %s_%s\n' % (n, n, stem) for n in own)
            text += '#include "%s"\n' % f
            text += ''.join('#undef %s\n' % n for n in own)
            if macro:
                text += '#undef %s\n' % macro
        path = os.path.join(outdir, '%s_%d.cpp' % (prefix, i))
        try:
            old = open(path).read()
        except OSError:
            old = None
        if old != text:
            with open(path, 'w') as o:
                o.write(text)
        units.append(path)
    # Units of an earlier, larger grouping go.
    for name in os.listdir(outdir):
        path = os.path.join(outdir, name)
        if re.fullmatch(re.escape(prefix) + r'_\d+\.cpp', name) and path not in units:
            os.remove(path)
    sys.stdout.write(';'.join(units))


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    if sys.argv[1] == '--units':
        write_units(int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6:], root)
        return
    size, prefix, out, files = int(sys.argv[1]), sys.argv[2], sys.argv[3], sys.argv[4:]
    shared = header_names(root)
    # A "using namespace" reaches into every file after it in the unit, so
    # files only share a unit with files that open the same ones.
    groups = group(files, size, shared)
    with open(out, 'w') as o:
        for i, fs in enumerate(groups):
            o.write('set_source_files_properties(\n')
            for f in fs:
                o.write('  "%s"\n' % f)
            o.write('  PROPERTIES UNITY_GROUP %s_%d)\n' % (prefix, i))


if __name__ == '__main__':
    main()
