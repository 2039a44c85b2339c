// Opens the example's preview in headless chromium, hovers one pad and checks from computed styles that its net lights up;
// on the preview of a large board, that the legend's words keep their size beside their swatches.
//
//   node hover_check.js CONVERTER BOARD
//
// Exits 77 (skipped) where chromium or the installed puppeteer-core is missing.
"use strict";
const { execFileSync } = require("child_process");
const fs = require("fs");
const os = require("os");
const path = require("path");

const SKIP = 77;
const browserPath = process.env.CHROMIUM || "/usr/bin/chromium";

function skip(why) {
    console.log(`skipped: ${why}`);
    process.exit(SKIP);
}

let puppeteer;
try {
    puppeteer = require("puppeteer-core");
} catch (error) {
    skip(`puppeteer-core is not installed: npm ci --prefix ${__dirname}`);
}
if (!fs.existsSync(browserPath))
    skip(`no browser at ${browserPath} (Debian: apt-get install chromium)`);

const failures = [];
function check(condition, what) {
    if (!condition)
        failures.push(what);
}

async function main() {
    const [converter, board] = process.argv.slice(2);
    const folder = fs.mkdtempSync(path.join(os.tmpdir(), "circad2ipc-browser-"));
    try {
        fs.copyFileSync(board, path.join(folder, "board.pcb"));
        execFileSync(converter, ["-q", "--preview", "--", "board.pcb"], { cwd: folder });
        // 727 mm across: its words would ask for some 16,000 px in the board's own units.
        fs.writeFileSync(path.join(folder, "large.pcb"),
                         "Contents: CIRCAD Version 6.0 Data File.\nFile Type: PCB\nUnits:: Default: 1mm\n" +
                         "Component:: P1: U1\nPad:: Type: S1 Center: 0,0 Size: 1 Pin: 1 Signal: A\n" +
                         "Pad:: Type: S1 Center: 727,300 Size: 1 Pin: 2 Signal: A\nEndComp::\n");
        execFileSync(converter, ["-q", "--preview", "--", "large.pcb"], { cwd: folder });
        const browser = await puppeteer.launch({
            executablePath: browserPath,
            headless: true,
            // The test machine is closed to the network: nothing is fetched in the background.
            args: ["--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                   "--disable-background-networking", "--disable-component-update", "--disable-sync",
                   `--user-data-dir=${path.join(folder, "profile")}`],
        });
        try {
            await checkPreview(browser, path.join(folder, "board.svg"));
            await checkLargeLegend(browser, path.join(folder, "large.svg"));
        } finally {
            await browser.close();
        }
    } finally {
        fs.rmSync(folder, { recursive: true, force: true });
    }
}

// Each pad: its net's title, whether it is outlined in black, its group's opacity.
function padStyles() {
    return [...document.querySelectorAll("#pads > g")].flatMap((group) => {
        const title = group.querySelector(":scope > title");
        const net = title ? title.textContent : "";
        return [...group.children]
            .filter((shape) => shape.tagName !== "title" && !shape.classList.contains("g"))
            .map((shape) => ({
                net,
                pad: shape.querySelector("title").textContent,
                black: getComputedStyle(shape).stroke === "rgb(0, 0, 0)",
                opacity: Number(getComputedStyle(group).opacity),
            }));
    });
}

async function checkPreview(browser, svg) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 1000 });
    await page.goto("file://" + svg);

    const before = await page.evaluate(padStyles);
    check(before.length === 10, `${before.length} pads, expected the example's 10`);
    check(before.every((p) => !p.black && p.opacity === 1), "a pad is highlighted before any hover");

    // The middle of GND's first top-copper pad, which nothing lies over.
    const target = await page.evaluate(() => {
        const group = [...document.querySelectorAll("#pads > g")]
            .find((g) => g.querySelector(":scope > title")?.textContent === "GND");
        const pad = [...group.querySelectorAll(":scope > rect")].find((r) => !r.classList.contains("g") &&
                                                                          !r.classList.contains("b"));
        const box = pad.getBoundingClientRect();
        const x = box.x + box.width / 2, y = box.y + box.height / 2;
        return { x, y, hit: document.elementFromPoint(x, y) === pad, pad: pad.querySelector("title").textContent };
    });
    check(target.hit, `the pad ${target.pad} is not the element under its middle`);
    await page.mouse.move(target.x, target.y);

    const after = await page.evaluate(padStyles);
    const gnd = after.filter((p) => p.net === "GND");
    check(gnd.length === 3, `${gnd.length} pads of GND, expected 3`);
    for (const p of after) {
        if (p.net === "GND")
            check(p.black && p.opacity === 1, `${p.pad} of the hovered net GND is not highlighted`);
        else
            check(!p.black && p.opacity < 1, `${p.pad} of ${p.net} is highlighted with GND`);
    }

    // The legend and a component's name are on the page, shown and in view.
    const shown = await page.evaluate(() => {
        const visible = (element) => {
            const box = element.getBoundingClientRect();
            const style = getComputedStyle(element);
            return box.width > 0 && box.height > 0 && box.right <= innerWidth && box.bottom <= innerHeight &&
                   style.display !== "none" && style.visibility === "visible" && Number(style.opacity) > 0;
        };
        const legend = document.getElementById("legend");
        const words = legend ? [...legend.querySelectorAll("text")].filter(visible).map((t) => t.textContent) : [];
        const label = [...document.querySelectorAll("#references text")].find((t) => t.textContent === "U1");
        return { legend: legend !== null && visible(legend), words, label: label !== undefined && visible(label) };
    });
    check(shown.legend, "the legend is not shown");
    for (const words of ["top", "bottom", "through-hole", "no net", "wider than its columns"])
        check(shown.words.includes(words), `the legend does not show "${words}": ${shown.words}`);
    check(shown.label, "the label U1 is not shown");
}

// Browsers cap font sizes: words set in the board's units on a large board
// come out smaller than their swatches say. Each word's box is some 1.6 times
// its swatch's height (a font of 100 units beside a swatch of 70).
async function checkLargeLegend(browser, svg) {
    const page = await browser.newPage();
    await page.setViewport({ width: 1000, height: 1000 });
    await page.goto("file://" + svg);
    const rows = await page.evaluate(() => {
        const legend = document.getElementById("legend");
        if (!legend)
            return [];
        return [...legend.querySelectorAll("text")].map((text) => ({
            words: text.textContent,
            text: text.getBoundingClientRect().height,
            swatch: text.previousElementSibling.getBoundingClientRect().height,
            font: getComputedStyle(text).fontSize,
        }));
    });
    check(rows.length >= 5, `the large board's legend has ${rows.length} entries`);
    for (const row of rows) {
        const ratio = row.text / row.swatch;
        check(ratio > 1.3 && ratio < 2.2,
              `"${row.words}" is ${row.text} px high beside a swatch of ${row.swatch} px (font ${row.font})`);
    }
}

main().then(() => {
    for (const failure of failures)
        console.log(`FAIL: ${failure}`);
    process.exit(failures.length ? 1 : 0);
}, (error) => {
    console.log(`FAIL: ${error.stack || error}`);
    process.exit(1);
});
