# The table of scripts/bench.sh from its results file, over the plug-ins the build lists:
#   bench-report.py RESULTS FRAMES SECONDS SHORT_FRAMES BLOCK_FRAMES PLUGIN_LIST
#   bench-report.py --check PLUGIN_LIST   only whether every plug-in listed has its effect below
import sys
ours = {  # effect -> plug-ins
    "delay": ["ZephDelay"], "multitap": ["ZephMultiTap"], "chorus": ["ZephChorus"],
    "flanger": ["ZephFlanger", "AmbrotFlanger"], "phaser": ["ZephPhaser"], "reverb": ["ZephReverb"],
    "stereo": ["ZephStereo"], "filter": ["ZephFilter"], "equaliser": ["ZephParamEQ"],
    "vocoder": ["AmbrotVocoder"], "compressor": ["ZephCompressor"], "gate": ["ZephGate"],
    "distortion": ["PyrelDistortion"],
}

def check_plugins(list_path):
    """Stops with the names of the plug-ins of the build's list (bin/zeph_plugins.txt) that no
    effect of `ours` holds: a plug-in the table would leave out."""
    built = [line.strip() for line in open(list_path) if line.strip()]
    grouped = {name for names in ours.values() for name in names}
    missing = [name for name in built if name not in grouped]
    if missing:
        sys.exit("bench-report.py: %s built but in no effect of its table `ours`; add each to the "
                 "effect whose peers it is measured against" % ", ".join(missing))

if sys.argv[1] == "--check":
    check_plugins(sys.argv[2])
    sys.exit(0)
path, frames, seconds, short_frames, block_frames = (sys.argv[1], int(sys.argv[2]), float(sys.argv[3]),
                                                     int(sys.argv[4]), int(sys.argv[5]))
check_plugins(sys.argv[6])
copies, copies_short = [], []
peers = {}          # effect -> name -> block -> {round: fps}; sox's whole-input figure stands at 4096
peer_kind, chains, settings, left_out = {}, {}, {}, []
absent, block_absent, host, host_failed, programs = {}, {}, {}, {}, {}
blocks = {}         # plug-in -> block or "silence" -> {round: fps}
every = {}          # ZephDelay's factory programs: label -> {round: fps}
clock = "wall"
for line in open(path):
    f = line.rstrip("\n").split("\t")
    if f[0] == "copy": copies.append(float(f[2]))
    elif f[0] == "copyshort": copies_short.append(float(f[2]))
    elif f[0] == "settings": settings[f[1]] = f[2]
    elif f[0] == "leftout": left_out.append(f[1])
    elif f[0] == "sox":
        r, effect, name, k, t, c = f[1], f[2], f[3], int(f[4]), float(f[5]), float(f[6])
        net = (t - c) / k
        peers.setdefault(effect, {}).setdefault(name, {}).setdefault(4096, {})[r] = frames / net if net > 0 else None
        peer_kind[name], chains[name] = "S, K=%d" % k, k
    elif f[0] == "peer" and len(f) >= 8:
        r, effect, kind, name, block = f[1], f[2], f[3], f[4], int(f[5])
        peers.setdefault(effect, {}).setdefault(name, {}).setdefault(block, {})[r] = float(f[6])
        peer_kind[name] = "L" if kind == "ladspa" else "LV2"
    elif f[0] == "absent": absent.setdefault(f[1], []).append((f[2], f[3]))
    elif f[0] == "block" and len(f) >= 5:
        r, name, what = f[1], f[2], f[3]
        if what == "clock": clock = f[4]
        elif what == "absent": block_absent[name] = f[4]
        elif what == "program": every.setdefault(f[7], {})[r] = float(f[4])
        else:
            key = "silence" if what == "silence" else int(what)
            blocks.setdefault(name, {}).setdefault(key, {})[r] = float(f[4])
            if what != "silence" and len(f) >= 8: programs[name] = f[7]
    elif f[0] == "host": host.setdefault(f[2], {}).setdefault(f[1], []).append(float(f[3]))
    elif f[0] == "hostfail": host_failed[f[1]] = f[2]

def median(values):
    v = sorted(x for x in values if x is not None)
    return None if not v else (v[len(v) // 2] if len(v) % 2 else 0.5 * (v[len(v) // 2 - 1] + v[len(v) // 2]))

def mfps(v): return "-" if v is None else ("%.1f" % (v / 1e6))
def spread(by_round, scale=1e6, form="%.1f"):
    """median (lowest-highest) over the rounds"""
    v = [x for x in by_round.values() if x is not None]
    if not v: return "-"
    if len(v) == 1: return form % (v[0] / scale)
    return (form + " (" + form + "-" + form + ")") % (median(v) / scale, min(v) / scale, max(v) / scale)

# The cost of a block of 64 beyond what the 4096 rate predicts, ns, by round.
def over_rate(b):
    return {r: 64e9 * (1.0 / b[64][r] - 1.0 / b[4096][r]) for r in b.get(64, {}) if b.get(4096, {}).get(r)}

def best_peer(effect, block):
    """(median fps, name, {round: fps}) of the effect's fastest peer at `block`, or None"""
    found = [(median(by_block[block].values()), name, by_block[block])
             for name, by_block in peers.get(effect, {}).items() if by_block.get(block)]
    return max((x for x in found if x[0]), default=None)

def ratio_to(b, best, block):
    if not b or not b.get(block) or not best: return "-"
    per = {r: b[block][r] / best[2][r] for r in b[block] if best[2].get(r)}
    return spread(per, 1.0, "%.2f") if per else "-"

rounds = max([len(r) for e in peers.values() for n in e.values() for r in n.values()] + [len(copies)], default=0)
copy = median(copies)
copy_short = median(copies_short)
base = blocks.get("(no plug-in)")
base_over = over_rate(base) if base else {}
base_block = {r: 64e9 / base[64][r] for r in base.get(64, {})} if base else {}
print()
print("Input: %g s stereo 44.1 kHz float (%d frames); sox copy of it %.2f s CPU. %d rounds; every figure is"
      % (seconds, frames, copy or 0.0, rounds))
print("the median over the rounds, in brackets its lowest-highest. Millions of frames per second per channel")
print("(real time = 0.044), each on the CPU time of the work's own thread (ours: %s clock)." % clock)
print("Ours: the block routine through the filter (float stereo, factory program 0 unless named, own source ->")
print("plug-in -> null sink, first %g s of the input, median of 3 passes a round)." % (block_frames / 44100))
print("Peers: LADSPA (L) and LV2: run() alone in a process of ours, on the same samples in blocks of 4096 and 64,")
print("one instance per channel for a one-input plug-in, median of 3 passes a round; sox (S): the effect chained K")
print("times in one sox process on the whole input, less a plain copy run right after it, divided by K (it has no")
print("block size: it stands at 4096 and not at 64).")
print("Ours / best: per round, against the best peer (by median) of the same round and block size.")
print("Block cost: a block of 64 beyond what the 4096 rate predicts, less the same of our source and sink")
print("connected directly: the cost per block of the framework and of the plug-in's own DSP, ns.")
print()
print("Silence: the block routine on silence right after noise, at 4096, as a share of its figure on noise")
print("(1.00 or more: silence costs no more).")
print()
print("| effect | plug-in | 64 | 512 | 4096 | silence / noise | block cost ns | best peer at 4096 | ours / best at 4096 | best peer at 64 | ours / best at 64 |")
print("|---|---|---|---|---|---|---|---|---|---|---|")
framework_cost = {}
for effect, names in ours.items():
    best = best_peer(effect, 4096)
    best64 = best_peer(effect, 64)
    for name in names:
        b = blocks.get(name)
        if b and b.get(4096):
            ours_cells = [mfps(median(b.get(64, {}).values())), mfps(median(b.get(512, {}).values())), spread(b[4096])]
            sil = {r: b["silence"][r] / b[4096][r] for r in b.get("silence", {}) if r in b[4096]}
            ours_cells.append(spread(sil, 1.0, "%.2f") if sil else "-")
            cost = {r: v - base_over[r] for r, v in over_rate(b).items() if r in base_over}
            framework_cost[name] = cost
            ours_cells.append(spread(cost, 1.0, "%.0f") if cost else "-")
        else:
            ours_cells = ["absent (%s)" % block_absent.get(name, "not measured"), "", "", "", ""]
        shown = "%s (%s)" % (name, programs[name]) if name in programs else name
        print("| %s | %s | %s | %s | %s | %s | %s | %s | %s | %s | %s |" % (
            effect, shown, *ours_cells, "%s %s" % (best[1], mfps(best[0])) if best else "-", ratio_to(b, best, 4096),
            "%s %s" % (best64[1], mfps(best64[0])) if best64 else "-", ratio_to(b, best64, 64)))
costs = [median(c.values()) for c in framework_cost.values() if c]
if base:
    print()
    print("Our source and sink connected directly (the benchmark's own cost per block): %s / %s / %s M frames/s at 64 / 512 / 4096,"
          % tuple(mfps(median(base.get(n, {}).values())) for n in (64, 512, 4096)))
    print("%s ns a block of 64." % spread(base_block, 1.0, "%.0f"))
if costs:
    print("Block cost over the plug-ins (their medians): lowest %.0f ns (the framework's own cost, with the least of a"
          % min(costs))
    print("DSP's own), median %.0f ns, highest %.0f ns." % (median(costs), max(costs)))
print()
print("| effect | peer | kind | settings | 4096 | 64 |")
print("|---|---|---|---|---|---|")
for effect in ours:
    for name, by_block in peers.get(effect, {}).items():
        print("| %s | %s | %s | %s | %s | %s |" % (effect, name, peer_kind.get(name, "?"), settings.get(name, "-"),
              spread(by_block.get(4096, {})), spread(by_block.get(64, {})) if by_block.get(64) else "-"))
    for name, why in absent.get(effect, []):
        print("| %s | %s | | %s | absent (%s) | |" % (effect, name, settings.get(name, "-"), why))
for line in left_out:
    print("Left out: %s." % line)
if every:
    delay_best = best_peer("delay", 4096)
    print()
    print("ZephDelay's factory programs at 4096 (best delay peer %s):" % (
        "%s %s" % (delay_best[1], mfps(delay_best[0])) if delay_best else "-"))
    for label, by_round in sorted(every.items(), key=lambda kv: int(kv[0].split(":")[0])):
        ratio = ""
        if delay_best:
            per = {r: v / delay_best[2][r] for r, v in by_round.items() if delay_best[2].get(r)}
            ratio = ", ours / best %s" % spread(per, 1.0, "%.2f")
        print("  %-24s %s%s" % (label, spread(by_round), ratio))
print()
for name, why in host_failed.items():
    print("Host with %s failed: %s" % (name, why))
if "none" in host and "ZephDelay" in host:
    print("Host graph (zephhost, the whole input; CPU time of its streaming thread less the file reads: the samples,")
    print("the plug-in and the writer; two pairs a round; ns a frame, median (lowest-highest) over the rounds):")
    none = {r: median(t) / frames for r, t in host["none"].items()}
    added = {r: (median(host["ZephDelay"][r]) - median(host["none"][r])) / frames
             for r in host["ZephDelay"] if r in host["none"]}
    print("  none %s; ZephDelay adds %s" % (spread(none, 1e-9), spread(added, 1e-9)))
    b = blocks.get("ZephDelay", {}).get(4096, {})
    per = {r: added[r] * b[r] for r in added if r in b}
    if per:
        print("  ZephDelay's added cost in the graph / its block routine at 4096 (%.2f ns a frame): %s (goal: 1.5 at most)"
              % (1e9 / median(b.values()), spread(per, 1.0, "%.2f")))
    if copy is not None and copy_short is not None and copy > copy_short and frames > short_frames:
        copy_frame = (copy - copy_short) / (frames - short_frames)
        print("  host with none / plain sox copy (whole process, long less short input: %.2f ns a frame): %s (goal: 3 at most)"
              % (copy_frame * 1e9, spread({r: v / copy_frame for r, v in none.items()}, 1.0, "%.2f")))
