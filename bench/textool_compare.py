#!/usr/bin/python3
"""Side-by-side run of the texture tool's quantizer and mip maps.

Quantizer: our quantize_bmp (weight 1, no mip levels, 256 colours, mapping
without dithering) beside pngquant --nofs 256, ImageMagick convert +dither
-colors 256 and netpbm pnmcolormap 256 + pnmremap -nofloyd, on the same seeded
inputs (plasma, gradient, noise, few colours) at 256, 512, 1024 and 2048
pixels square. Each tool runs as a process from file to file: ours and
ImageMagick read and write 24-bit BMP (ImageMagick gets the same image in its
own BMP form), pngquant PNG, netpbm PPM. The time is the best wall time of
--runs runs (one run only when a run takes more than 5 s); the error is RMSE
and PSNR over the 8-bit channels against the source.

Mip maps: MipMap24 against a plain repeated 2 x 2 average, from textool_bench.

Usage: bench/textool_compare.py [--build build/default] [--runs 3] [--sizes 256,512,...]
The tools come with scripts/install-deps.sh --bench.
"""

import argparse
import contextlib
import json
import os
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
KINDS = ["plasma", "gradient", "noise", "few"]
CONVERT = "/usr/bin/convert"  # ImageMagick's own, never another convert on PATH
TOOLS = ["velto", "pngquant", "imagemagick", "netpbm"]
SLOW_SECONDS = 5.0


@contextlib.contextmanager
def scratch_dir():
    """A temporary folder, the current one while it lives: the base library
    writes its log file "DefCh.txt" into the current folder."""
    start = os.getcwd()
    with tempfile.TemporaryDirectory() as work:
        os.chdir(work)
        try:
            yield work
        finally:
            os.chdir(start)


def run(argv, stdout=None):
    subprocess.run(argv, check=True, stdout=stdout, stderr=subprocess.DEVNULL)


def convert(src, dst, *options):
    """ImageMagick's convert, for the files around the timed runs. The BMP
    files of the base library carry 0 in the file-size field, which convert
    reads correctly but reports with exit status 1; that one complaint is let
    through."""
    done = subprocess.run([CONVERT, src, *options, dst], capture_output=True, text=True)
    if done.returncode != 0 and "length and filesize do not match" not in done.stderr:
        raise RuntimeError(f"convert {src} {dst}: {done.stderr.strip()}")


def timed(steps):
    """Runs each (argv, stdout path or None) in turn; returns the wall seconds."""
    start = time.perf_counter()
    for argv, out in steps:
        if out is None:
            run(argv)
        else:
            with open(out, "wb") as f:
                run(argv, stdout=f)
    return time.perf_counter() - start


def best_time(steps, runs):
    """The best of runs timed runs; a run slower than SLOW_SECONDS is not repeated."""
    best = timed(steps)
    for _ in range(runs - 1):
        if best > SLOW_SECONDS:
            break
        best = min(best, timed(steps))
    return best


def tool_steps(tool, quantize_bmp, src, work):
    """The commands of one tool and the file it leaves its result in."""
    if tool == "velto":
        out = f"{work}/velto.bmp"
        return [([quantize_bmp, "quantize", src["bmp"], out], None)], out
    if tool == "pngquant":
        out = f"{work}/pngquant.png"
        return [(["/usr/bin/pngquant", "--nofs", "--force", "--output", out, "256", "--", src["png"]], None)], out
    if tool == "imagemagick":
        out = f"{work}/imagemagick.bmp"
        return [([CONVERT, src["imbmp"], "+dither", "-colors", "256", "BMP3:" + out], None)], out
    if tool == "netpbm":
        cmap, out = f"{work}/netpbm_map.ppm", f"{work}/netpbm.ppm"
        return [(["/usr/bin/pnmcolormap", "256", src["ppm"]], cmap),
                (["/usr/bin/pnmremap", "-nofloyd", "-mapfile=" + cmap, src["ppm"]], out)], out
    raise ValueError(tool)


def error(quantize_bmp, source_bmp, result, work):
    """RMSE and PSNR of a result against the source, both read as BMP by our program."""
    bmp = f"{work}/result.bmp"
    convert(result, "BMP3:" + bmp, "-type", "TrueColor")
    out = subprocess.run([quantize_bmp, "compare", source_bmp, bmp], check=True,
                         capture_output=True, text=True).stdout.split()
    return float(out[0]), float(out[1])


def quantizer_table(build, runs, sizes):
    quantize_bmp = f"{build}/bin/quantize_bmp"
    print(f"Quantizer, 256 colours, no dithering; best wall time of {runs} runs "
          f"(1 when slower than {SLOW_SECONDS:.0f} s), process from file to file.")
    print("time ratio = ours / tool's time (below 1: ours is faster); "
          "RMSE ratio = ours / tool's RMSE (below 1: ours is closer).")
    head = f"{'input':<10}{'size':>6}  {'tool':<12}{'ms':>9}{'RMSE':>9}{'PSNR':>8}{'time ratio':>12}{'RMSE ratio':>12}"
    print(head)
    print("-" * len(head))
    with scratch_dir() as work:
        for kind in KINDS:
            for size in sizes:
                src = {"bmp": f"{work}/src.bmp", "imbmp": f"{work}/src_im.bmp",
                       "png": f"{work}/src.png", "ppm": f"{work}/src.ppm"}
                run([quantize_bmp, "generate", kind, str(size), src["bmp"]])
                convert(src["bmp"], src["png"])
                convert(src["bmp"], "ppm:" + src["ppm"])
                convert(src["bmp"], "BMP3:" + src["imbmp"], "-type", "TrueColor")
                rows = {}
                for tool in TOOLS:
                    steps, out = tool_steps(tool, quantize_bmp, src, work)
                    seconds = best_time(steps, runs)
                    rows[tool] = (seconds,) + error(quantize_bmp, src["bmp"], out, work)
                ours = rows["velto"]
                for tool in TOOLS:
                    seconds, rmse, psnr = rows[tool]
                    ratios = ("", "") if tool == "velto" else (
                        f"{ours[0] / seconds:.2f}", f"{ours[1] / rmse:.2f}" if rmse > 0 else "-")
                    print(f"{kind:<10}{size:>6}  {tool:<12}{seconds * 1000:>9.1f}{rmse:>9.3f}"
                          f"{psnr:>8.2f}{ratios[0]:>12}{ratios[1]:>12}")
                sys.stdout.flush()


def mipmap_table(build, sizes):
    bench = f"{build}/bin/textool_bench"
    if not os.path.exists(bench):
        print(f"\n(no {bench}: mip-map figures skipped)")
        return
    with scratch_dir() as work:
        out = f"{work}/mip.json"
        pattern = "^(MipMap24|Average2x2)/[a-z]+/(" + "|".join(map(str, sizes)) + ")$"
        subprocess.run([bench, "--benchmark_filter=" + pattern, "--benchmark_repetitions=3",
                        "--benchmark_report_aggregates_only=true", f"--benchmark_out={out}",
                        "--benchmark_out_format=json"], check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
        data = json.load(open(out))
    times = {}
    for b in data["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name, kind, size = b["run_name"].split("/")[:3]
        scale = {"ns": 1e-6, "us": 1e-3, "ms": 1.0, "s": 1e3}[b["time_unit"]]
        times[(name.removeprefix("BM_"), kind, int(size))] = b["real_time"] * scale
    print("\nMip maps: MipMap24 (summed-area tables, levels 1 x 1 to 128 x 128) against a plain "
          "repeated 2 x 2 average down to 1 x 1; median of 3, ms per image.")
    head = f"{'input':<10}{'size':>6}{'MipMap24':>12}{'2x2 average':>14}{'ratio':>9}"
    print(head)
    print("-" * len(head))
    for kind in KINDS:
        for size in sizes:
            mip, avg = times.get(("MipMap24", kind, size)), times.get(("Average2x2", kind, size))
            if mip is None or avg is None:
                continue
            print(f"{kind:<10}{size:>6}{mip:>12.2f}{avg:>14.2f}{mip / avg:>9.2f}")


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", default=os.path.join(HERE, "..", "build", "default"))
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--sizes", default="256,512,1024,2048")
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    sizes = [int(s) for s in args.sizes.split(",")]
    if not os.path.exists(f"{build}/bin/quantize_bmp"):
        sys.exit(f"build the default preset first ({build}/bin/quantize_bmp missing)")
    quantizer_table(build, args.runs, sizes)
    mipmap_table(build, sizes)


if __name__ == "__main__":
    main()
