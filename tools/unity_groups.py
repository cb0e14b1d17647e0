#!/usr/bin/env python3
"""Writes a target's source files as compile units of at most SIZE files.

    unity_groups.py --units SIZE PREFIX OUTDIR ENTRY FILE...

writes OUTDIR/PREFIX_N.cpp (each rewritten only when its text changes; units
of an earlier grouping beyond the new count are removed) and prints their
paths, separated by ";".

A unit includes its files' opening headers first, then each file. A
file-local name (a name in an anonymous namespace, a static at file scope, a
type or alias defined at file scope) that several files define, or that a
project header declares, is made the file's own there: a macro around the
file's #include renames it. Not renamed, and so kept apart (no two files of a
unit define the same one): macros, names the file also reaches as a member
or qualified ("x.Name", "space::Name"), a name a header spells that a file
deriving a class also declares inside a body (it may override one), and the
names of a file whose opening includes hold other directives or include code
(such a file also compiles alone when it would hide a header's name from the
files after it). Files that open namespaces file-wide ("using namespace")
share units only with files that open the same ones.

ENTRY "MACRO=PREFIX" (or empty) defines MACRO as PREFIX and the file's stem
around each file: the entry point of each of several programs' files gets a
name of its own.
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


TOKEN = re.compile(r'[A-Za-z_]\w*|[<>(){}\[\]=;,]')


def declared_name(code):
    """The name a declaration line declares and where it ends: the last name
    outside template arguments and parentheses before its "(", "=", "{",
    "[", ";" or "," ("std::function<Clock()> hook;" declares hook)."""
    depth, last = 0, None
    for m in TOKEN.finditer(code):
        t = m.group(0)
        if t in '<(':
            if t == '(' and depth == 0 and last:
                return last.group(0), last.end()
            depth += 1
        elif t in '>)':
            depth = max(depth - 1, 0)
        elif depth == 0 and t in '={[;,':
            return (last.group(0), last.end()) if last else (None, 0)
        elif depth == 0 and (t[0].isalpha() or t[0] == '_'):
            last = m
    return None, 0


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
                    name, end = declared_name(code) if DECL.match(code) else (None, 0)
                    if name and name not in SKIP:
                        names.add(name)
                        # "const int a = 1, b = 2;" (or "b{2}") defines b too.
                        names.update(re.findall(r',\s*([A-Za-z_]\w*)\s*[={]', code[end:]))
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
MEMBER = re.compile(r'^[ \t]+(?:[\w:<>,\*&]+[ \t\*&]+)*?~?([A-Za-z_]\w*)\s*[\(;=\[{]', re.M)


def header_names(root):
    """What the project's headers declare: their types, namespaces and type
    aliases (a file-local name equal to one of them hides it from the
    headers that files later in a unit include), and the names they declare
    on indented lines: members of their classes (and more, which only keeps
    more names as they are)."""
    names, members = set(), set()
    for top in ('engine', 'src', 'tests'):
        for folder, _, entries in os.walk(os.path.join(root, top)):
            for entry in entries:
                if not entry.endswith(('.h', '.hpp')):
                    continue
                try:
                    text = strip(open(os.path.join(folder, entry), encoding='utf-8', errors='ignore').read())
                except OSError:
                    continue
                for line in text.splitlines():
                    m = HEADER_NAME.match(line)
                    if m:
                        names.add(next(g for g in m.groups() if g))
                members.update(MEMBER.findall(text))
    return names - SKIP, members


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
        if m and not m.group(2).endswith(('.h', '.hpp', '.hxx')) and '.' in os.path.basename(m.group(2)):
            return None  # it includes code (a .cpp): it opens its unit as it stands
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


def group(files, size, shared, local, renamed):
    """[files] lists: the units. local: file -> its local_names; renamed:
    file -> the names a unit makes the file's own (they neither clash nor
    hide)."""
    groups = []  # [files, names, directives]
    for f in sorted(files):
        mine, directives = local[f]
        mine = mine - renamed.get(f, frozenset())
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


# Never renamed (a keyword may pass for a name in a line the parser misreads).
KEYWORDS = frozenset('''alignas alignof and asm auto bool break case catch char char16_t char32_t char8_t class
const const_cast constexpr continue decltype default delete do double dynamic_cast else enum explicit export
extern false final float for friend goto if inline int long mutable namespace new noexcept not nullptr operator
or override private protected public register reinterpret_cast return short signed sizeof static static_assert
static_cast struct switch template this thread_local throw true try typedef typeid typename union unsigned
using virtual void volatile wchar_t while size_t std'''.split())
DERIVES = re.compile(r'\b(?:struct|class)\s+\w+(?:\s+final)?\s*:(?!:)')


def write_units(size, prefix, outdir, entry, files, root):
    """Writes the units and returns their paths."""
    shared, members = header_names(root)
    local = {f: local_names(f) for f in files}
    count = {}
    for f in files:
        for name in local[f][0]:
            count[name] = count.get(name, 0) + 1
    # A unit includes its files' headers first, so the macros that rename a
    # file's names reach only the file's own code.
    includes = {f: leading_includes(f) for f in files}
    renamed = {}
    for f in files:
        if includes[f] is not None:
            # A name the file also spells as a member or qualified (a
            # header's, "x.Name", "space::Name") keeps its spelling, and so
            # does a name of a header's members in a file that derives a
            # class: inside its member functions that name may mean the
            # inherited member, or a member of that name override one.
            text = strip(open(f, encoding='utf-8', errors='ignore').read())
            derives = DERIVES.search(text) is not None
            renamed[f] = frozenset(n for n in local[f][0]
                                   if not n.startswith('#') and n not in KEYWORDS and (count[n] > 1 or n in shared)
                                   and not re.search(r'(\.|->|::)\s*%s\b' % n, text)
                                   and not (derives and n in members))
    macro, _, entry_prefix = entry.partition('=')
    os.makedirs(outdir, exist_ok=True)
    units = []
    for i, unit in enumerate(group(files, size, shared, local, renamed)):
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
    return units


SELF_TEST = {
    'engine/base/Shape.h': '''#pragma once
struct Shape {
    virtual ~Shape() {}
    virtual int Area() const { return 0; }
    int Scaled() const { return 2 * Area(); }
};
struct Picture { int width = 0; };
''',
    # Shares World and Tally with b.cpp; its Picture would hide the header's.
    'a.cpp': '''#include "engine/base/Shape.h"
#include <functional>

namespace {
struct World { int a = 1; };
const int kOne = 1, Tally = 10;
struct Picture { int a = 3; };
std::function<Shape()> hook;
} // namespace

int FromA() { return World().a + Tally + Picture().a + kOne; }
''',
    'b.cpp': '''#include "engine/base/Shape.h"
#include <functional>

namespace {
struct World { int b = 2; };
// Its template argument is no name of the file's own.
std::function<Shape()> hook;
int Tally(int x) { return x + 100; }
int Area() { return 7; }
// Area, a member of the header's Shape, keeps its name here: inside Square's
// member functions it means the inherited member.
struct Square : Shape {
    int Area() const override { return 4; }
    int Twice() const { return 2 * Area(); }
};
} // namespace

int FromB() { return World().b + Tally(0) + Square().Scaled() + Square().Twice() + Area(); }
''',
    # Also defines Area, and reaches Shape's: it cannot share a unit with b.cpp.
    'c.cpp': '''#include "engine/base/Shape.h"

namespace {
int Area() { return 5; }
int kShared = 3, Tally = 20;
} // namespace

int FromC() { return Area() + Shape().Area() + kShared + Tally; }
''',
    'main.cpp': '''int FromA();
int FromB();
int FromC();
int main() { return FromA() == 15 && FromB() == 2 + 100 + 8 + 8 + 7 && FromC() == 28 ? 0 : 1; }
''',
}


def self_test():
    """Writes the units of a small tree whose files share names, and builds
    and runs them with the system's C++ compiler."""
    import subprocess
    import tempfile
    with tempfile.TemporaryDirectory() as root:
        for name, text in SELF_TEST.items():
            os.makedirs(os.path.dirname(os.path.join(root, name)), exist_ok=True)
            with open(os.path.join(root, name), 'w') as o:
                o.write(text)
        files = [os.path.join(root, n) for n in ('a.cpp', 'b.cpp', 'c.cpp')]
        out = os.path.join(root, 'units')
        units = write_units(16, 't', out, '', files, root)
        texts = [open(u).read() for u in units]
        problems = []
        if len(units) != 2:
            problems.append('%d units, not 2 (a and b together, c apart for Area)' % len(units))
        joined = '\n'.join(texts)
        for line in ('#define World World_a', '#define World World_b', '#define Tally Tally_a',
                     '#define Tally Tally_b', '#define Tally Tally_c', '#define Picture Picture_a'):
            if line not in joined:
                problems.append('no "%s"' % line)
        for line in ('#define Area ', '#define Shape ', '#define kOne '):
            if line in joined:
                problems.append('"%s" should not be there' % line)
        compiler = os.environ.get('CXX', 'c++')
        exe = os.path.join(root, 'self_test')
        build = subprocess.run([compiler, '-std=c++17', '-I', root, '-o', exe, *units, os.path.join(root, 'main.cpp')],
                               capture_output=True, text=True)
        if build.returncode != 0:
            problems.append('the units do not build:\n' + build.stderr)
        elif subprocess.run([exe]).returncode != 0:
            problems.append('the units built a program that computes other values')
        if problems:
            print('unity_groups self-test FAILED:\n  ' + '\n  '.join(problems) + '\n--- units:\n' + joined)
            return 1
        print('unity_groups self-test passed')
        return 0


def main():
    if len(sys.argv) == 2 and sys.argv[1] == '--self-test':
        sys.exit(self_test())
    if len(sys.argv) < 6 or sys.argv[1] != '--units':
        sys.exit('usage: unity_groups.py --units SIZE PREFIX OUTDIR ENTRY FILE... | --self-test')
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    sys.stdout.write(';'.join(write_units(int(sys.argv[2]), sys.argv[3], sys.argv[4], sys.argv[5], sys.argv[6:], root)))


if __name__ == '__main__':
    main()
