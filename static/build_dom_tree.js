/*
 * Flattens the page into the DOM map that the agents read.
 *
 * Called as a function of one argument {viewportExpansion}. Walks the top
 * document, same-origin iframes and open shadow roots in document order and
 * numbers every listed node in that order, so interactive ids are stable
 * within one snapshot. Lists elements (not head, script, style and the like;
 * an svg is listed without its inside) and text nodes with non-blank text.
 *
 * viewportExpansion: -1 counts every element as in the viewport; n >= 0
 * widens the viewport by n CSS pixels on each side.
 *
 * Boxes: calc_* are in page coordinates of the top document (CSS pixels),
 * view_* in viewport coordinates of the top window; elements of iframes are
 * shifted by their frames' content boxes.
 */
(args) => {
  const started = performance.now();
  const expansion =
    args && Number.isFinite(Number(args.viewportExpansion)) ? Number(args.viewportExpansion) : -1;
  const TEXT_CAP = 500;
  const ATTR_VALUE_CAP = 2000;
  const SKIPPED_TAGS = new Set([
    'head', 'script', 'style', 'noscript', 'template', 'link', 'meta', 'base', 'title',
  ]);
  const LEAF_TAGS = new Set(['svg', 'math', 'canvas', 'video', 'audio', 'picture', 'object', 'embed']);
  const INTERACTIVE_TAGS = new Set(['button', 'select', 'textarea', 'summary', 'option']);
  const INTERACTIVE_ROLES = new Set([
    'button', 'link', 'checkbox', 'radio', 'tab', 'menuitem', 'menuitemcheckbox', 'menuitemradio',
    'option', 'switch', 'textbox', 'combobox', 'searchbox', 'slider', 'spinbutton', 'treeitem',
  ]);
  const HTML_NS = 'http://www.w3.org/1999/xhtml';

  const topWin = window;
  const vw = topWin.innerWidth;
  const vh = topWin.innerHeight;
  const scrollX = topWin.scrollX;
  const scrollY = topWin.scrollY;
  const view =
    expansion < 0
      ? null
      : { left: -expansion, top: -expansion, right: vw + expansion, bottom: vh + expansion };

  const map = {};
  const counters = {
    nodes: 0, elements: 0, text_nodes: 0, interactive: 0, visible: 0, in_viewport: 0,
    iframes: 0, cross_origin_frames: 0, shadow_roots: 0,
  };
  let nextId = 0;

  // Texts leave the page as JSON: lone surrogates (from the page, or from
  // cutting a pair) become U+FFFD so that strict JSON readers accept them.
  const wellFormed = (s) => (s.isWellFormed && !s.isWellFormed() ? s.toWellFormed() : s);
  const collapse = (s) => s.replace(/\s+/g, ' ').trim();
  const cap = (s, n) => wellFormed(s.length > n ? s.slice(0, n) : s);

  function intersects(r, box) {
    return r.right > box.left && r.left < box.right && r.bottom > box.top && r.top < box.bottom;
  }

  function intersect(a, b) {
    if (!a) return b;
    if (!b) return a;
    return {
      left: Math.max(a.left, b.left), top: Math.max(a.top, b.top),
      right: Math.min(a.right, b.right), bottom: Math.min(a.bottom, b.bottom),
    };
  }

  // One XPath step per element: the tag (or name() test outside HTML) with
  // its position among same-named siblings, counted once per parent.
  function xpathSteps(parent) {
    const counts = new Map();
    for (const c of parent.children) counts.set(c.localName, (counts.get(c.localName) || 0) + 1);
    const seen = new Map();
    const steps = new Map();
    for (const c of parent.children) {
      const n = (seen.get(c.localName) || 0) + 1;
      seen.set(c.localName, n);
      const test = c.namespaceURI === HTML_NS ? c.localName : `*[name()='${c.localName}']`;
      steps.set(c, counts.get(c.localName) > 1 ? `${test}[${n}]` : test);
    }
    return steps;
  }

  function cssStep(el, index) {
    return `${CSS.escape(el.localName)}:nth-child(${index})`;
  }

  function clipIsEmpty(style) {
    const clip = style.clip;
    if (clip && clip.startsWith('rect(')) {
      const v = clip.slice(5, -1).split(/[,\s]+/).map(parseFloat);
      if (v.length === 4 && (v[1] - v[3] <= 0 || v[2] - v[0] <= 0)) return true;
    }
    const path = style.clipPath;
    return path === 'inset(50%)' || path === 'circle(0px)' || path === 'circle(0px at 50% 50%)';
  }

  function cssVisible(el, style) {
    if (typeof el.checkVisibility === 'function') {
      return el.checkVisibility({ checkOpacity: true, checkVisibilityCSS: true });
    }
    return style.display !== 'none' && style.visibility !== 'hidden' && style.opacity !== '0';
  }

  function isInteractive(el, style, parentStyle) {
    const tag = el.localName;
    if (tag === 'a') return el.hasAttribute('href');
    if (tag === 'input') return el.type !== 'hidden';
    if (INTERACTIVE_TAGS.has(tag)) return true;
    const role = el.getAttribute('role');
    if (role && INTERACTIVE_ROLES.has(role.trim().toLowerCase())) return true;
    if (el.isContentEditable && !(el.parentElement && el.parentElement.isContentEditable)) return true;
    const tabindex = el.getAttribute('tabindex');
    if (tabindex !== null && Number(tabindex) >= 0) return true;
    if (el.hasAttribute('onclick') || typeof el.onclick === 'function') return true;
    // A pointer cursor that starts here (not inherited) marks a custom control.
    return style.cursor === 'pointer' && (!parentStyle || parentStyle.cursor !== 'pointer');
  }

  function isTopElement(el, root, r) {
    const x = (r.left + r.right) / 2 - r.frameLeft;
    const y = (r.top + r.bottom) / 2 - r.frameTop;
    const hit = root.elementFromPoint(x, y);
    return !!hit && (hit === el || el.contains(hit));
  }

  function readAttributes(el, entry) {
    const attributes = {};
    const data = {};
    const aria = {};
    let hasData = false;
    let hasAria = false;
    for (const a of el.attributes) {
      const value = cap(a.value, ATTR_VALUE_CAP);
      attributes[a.name] = value;
      if (a.name.startsWith('data-')) { data[a.name] = value; hasData = true; }
      else if (a.name.startsWith('aria-')) { aria[a.name] = value; hasAria = true; }
    }
    entry.attributes = attributes;
    if (hasData) entry.data_attrs = data;
    if (hasAria) entry.aria_attrs = aria;
    for (const key of ['id', 'href', 'class', 'name', 'title']) {
      if (key in attributes) entry[key] = attributes[key];
    }
    // Form controls: the live value, which the user may have changed (an
    // empty one only where it hides a value attribute).
    if (el.localName === 'input' || el.localName === 'textarea' || el.localName === 'select') {
      const live = String(el.value);
      if (live || 'value' in attributes) entry.value = cap(live, ATTR_VALUE_CAP);
      if (el.type === 'checkbox' || el.type === 'radio') entry.checked = !!el.checked;
    }
  }

  // ctx: the document or shadow root being walked and how it sits in the top
  // window: {root, frameChain, frameLeft, frameTop, frameClip, shadowHostXpath}.
  function walkElement(el, ctx, xpath, shadowPath, parentState) {
    const id = String(nextId++);
    const entry = { tagName: el.localName };
    map[id] = entry;
    counters.nodes++;
    counters.elements++;

    const style = el.ownerDocument.defaultView.getComputedStyle(el);
    const b = el.getBoundingClientRect();
    const r = {
      left: b.left + ctx.frameLeft, top: b.top + ctx.frameTop,
      right: b.right + ctx.frameLeft, bottom: b.bottom + ctx.frameTop,
      frameLeft: ctx.frameLeft, frameTop: ctx.frameTop,
    };
    const width = b.width;
    const height = b.height;

    let clip = style.position === 'fixed' ? ctx.frameClip : parentState.clip;
    const hasBox = width > 0 && height > 0 && el.getClientRects().length > 0;
    const visible =
      !parentState.hidden && hasBox && cssVisible(el, style) && !clipIsEmpty(style) &&
      (!clip || intersects(r, clip)) && r.right > -scrollX && r.bottom > -scrollY;
    const inViewport = visible && (!view || intersects(r, view));
    const interactive = isInteractive(el, style, parentState.style);

    entry.is_really_visible = visible;
    entry.is_in_viewport = inViewport;
    entry.is_interactive = interactive;
    entry.is_top_element =
      inViewport && intersects(r, { left: 0, top: 0, right: vw, bottom: vh }) && isTopElement(el, ctx.root, r);
    readAttributes(el, entry);
    entry.calc_x = Math.round(r.left + scrollX);
    entry.calc_y = Math.round(r.top + scrollY);
    entry.calc_width = Math.round(width);
    entry.calc_height = Math.round(height);
    entry.view_x = Math.round(r.left);
    entry.view_y = Math.round(r.top);
    entry.xpath_local = xpath;
    if (ctx.frameChain.length) entry.frame_chain = ctx.frameChain;
    if (ctx.shadowHostXpath) {
      entry.shadow_host_xpath = ctx.shadowHostXpath;
      entry.shadow_internal_path = shadowPath;
    }
    if (visible) counters.visible++;
    if (inViewport) counters.in_viewport++;
    if (interactive) counters.interactive++;

    if (style.overflowX !== 'visible' || style.overflowY !== 'visible') {
      clip = intersect(clip, r);
    }
    const state = { hidden: parentState.hidden || style.display === 'none', clip, style, entry };
    const children = [];
    const texts = [];
    const addChild = (childId) => {
      children.push(childId);
      const child = map[childId];
      const text = child.tagName === '#text' ? child.direct_text : child.inclusive_text;
      if (text) texts.push(text);
    };

    if (el.localName === 'iframe' || el.localName === 'frame') {
      counters.iframes++;
      const rootId = walkFrame(el, ctx, xpath, r, clip);
      if (rootId !== null) addChild(rootId);
    } else if (!LEAF_TAGS.has(el.localName)) {
      if (el.shadowRoot) {
        counters.shadow_roots++;
        const hostXpath = ctx.shadowHostXpath || xpath;
        const prefix = ctx.shadowHostXpath ? `${shadowPath} ` : '';
        walkChildren(el.shadowRoot, { ...ctx, root: el.shadowRoot, shadowHostXpath: hostXpath },
          '', prefix, state, addChild);
      }
      walkChildren(el, ctx, xpath, shadowPath ? `${shadowPath} > ` : '', state, addChild);
    }
    if (children.length) entry.children = children;
    const inclusive = cap(collapse(texts.join(' ')), TEXT_CAP);
    if (inclusive) entry.inclusive_text = inclusive;
    return id;
  }

  function walkChildren(parent, ctx, xpath, shadowPrefix, state, addChild) {
    const steps = xpathSteps(parent);
    let index = 0;
    for (const child of parent.childNodes) {
      if (child.nodeType === Node.ELEMENT_NODE) {
        index++;
        if (SKIPPED_TAGS.has(child.localName)) continue;
        const childShadowPath = ctx.shadowHostXpath ? shadowPrefix + cssStep(child, index) : undefined;
        addChild(walkElement(child, ctx, `${xpath}/${steps.get(child)}`, childShadowPath, state));
      } else if (child.nodeType === Node.TEXT_NODE) {
        const text = wellFormed(collapse(child.data));
        if (!text) continue;
        // A text node is as visible as the element that holds it.
        const id = String(nextId++);
        map[id] = {
          tagName: '#text',
          direct_text: text,
          is_really_visible: state.entry.is_really_visible,
          is_in_viewport: state.entry.is_in_viewport,
        };
        counters.nodes++;
        counters.text_nodes++;
        addChild(id);
      }
    }
  }

  function walkFrame(frameEl, ctx, xpath, r, clip) {
    let doc = null;
    try {
      doc = frameEl.contentDocument;
    } catch (e) {
      doc = null;
    }
    if (!doc) {
      if (frameEl.contentWindow) counters.cross_origin_frames++;
      return null;
    }
    if (!doc.documentElement) return null;
    const fs = frameEl.ownerDocument.defaultView.getComputedStyle(frameEl);
    const left = r.left + frameEl.clientLeft + parseFloat(fs.paddingLeft || '0');
    const top = r.top + frameEl.clientTop + parseFloat(fs.paddingTop || '0');
    const frameBox = {
      left, top, right: left + frameEl.clientWidth, bottom: top + frameEl.clientHeight,
    };
    const frameCtx = {
      root: doc,
      frameChain: [...ctx.frameChain, xpath],
      frameLeft: left,
      frameTop: top,
      frameClip: intersect(clip, frameBox),
      shadowHostXpath: null,
    };
    const html = doc.documentElement;
    const step = html.namespaceURI === HTML_NS ? html.localName : `*[name()='${html.localName}']`;
    return walkElement(html, frameCtx, `/${step}`, undefined, { hidden: false, clip: frameCtx.frameClip, style: null });
  }

  const topCtx = {
    root: document, frameChain: [], frameLeft: 0, frameTop: 0, frameClip: null, shadowHostXpath: null,
  };
  const html = document.documentElement;
  const rootId = walkElement(html, topCtx, `/${html.localName}`, undefined, { hidden: false, clip: null, style: null });

  const body = document.body;
  const duration = Math.round((performance.now() - started) * 10) / 10;
  counters.duration_ms = duration;
  return {
    rootId,
    map,
    page_text: body ? wellFormed(body.innerText) : '',
    viewport: {
      width: vw,
      height: vh,
      scroll_x: scrollX,
      scroll_y: scrollY,
      page_width: document.documentElement.scrollWidth,
      page_height: document.documentElement.scrollHeight,
      device_pixel_ratio: topWin.devicePixelRatio,
    },
    snapshot_meta: {
      url: location.href,
      title: document.title,
      viewport_expansion: expansion,
      captured_at_ms: Date.now(),
    },
    counters,
  };
}
