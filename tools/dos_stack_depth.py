#!/usr/bin/env python3
"""The deepest call chain of the DOS program and the stack it needs.

Reads the call graph GCC writes with -fcallgraph-info=su (a .ci file per
link-time unit: link the program once more with
`-fcallgraph-info=su -dumpdir DIR/`) and prints the most stack any chain
from DrvscopeMain takes, frames and return addresses, then that chain.
Calls through a pointer are not in the graph."""
import re,sys,functools
txt=''.join(open(f).read() for f in sys.argv[1:])
nodes={}; edges={}
for m in re.finditer(r'node: \{ title: "([^"]+)" label: "([^"]*)"', txt):
    t,l=m.group(1),m.group(2)
    b=re.search(r'(\d+) bytes', l)
    nodes[t]=(l.split('\\n')[0], int(b.group(1)) if b else 0)
for m in re.finditer(r'edge: \{ sourcename: "([^"]+)" targetname: "([^"]+)"', txt):
    edges.setdefault(m.group(1),set()).add(m.group(2))
sys.setrecursionlimit(10000)
onstack=set()
@functools.lru_cache(None)
def depth(n):
    if n in onstack: return (10**6,[n+' RECURSION'])
    onstack.add(n)
    best=(0,[])
    for t in edges.get(n,()):
        d=depth(t)
        if d[0]>best[0]: best=d
    onstack.discard(n)
    own=nodes.get(n,(n,0))[1]+4   # + the return address
    return (own+best[0],[nodes.get(n,(n,0))[0]+'(%d)'%(own-4)]+best[1])
root=[n for n in nodes if n.endswith(':DrvscopeMain') or nodes[n][0]=='DrvscopeMain']
for r in root:
    d,p=depth(r); print(d); print(' -> '.join(p))
