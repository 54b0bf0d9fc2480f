// The phone's side of counting: pairs with the workstation by the token in the address, then
// sends every code the camera or the keyboard gives to the counting window and shows its answer.
// A scan the workstation has not answered stays in this phone's storage under its own id until
// it has: sent again with the same id, the workstation counts it once.
'use strict';

(function () {
  const CAMERA_REPEAT_MS = 4000; // a label held in view is counted once, not every frame
  const FRAME_INTERVAL_MS = 400; // frames for the workstation: at most about 2.5 a second
  const FRAME_MAX_SIDE = 960; // enough to read a label at arm's length, small to send
  const DETECT_INTERVAL_MS = 150;
  const RETRY_MS = 4000;
  const STATE_MS = 15000;
  const REQUEST_TIMEOUT_MS = 10000;
  const RECENT_MAX = 20;
  const PLACE_PREFIX = 'QXLOC:';
  const DETECTOR_FORMATS = ['qr_code', 'code_128', 'code_39', 'ean_13', 'ean_8', 'data_matrix'];

  // The colour of each outcome, and its caption when the answer carries none.
  const KINDS = {
    match: ['match', '相符'],
    wrongPlace: ['amber', '位置不符'],
    wrongDept: ['amber', '部门不符'],
    wrongKeeper: ['amber', '保管人不符'],
    already: ['already', '已盘'],
    notInStocktake: ['outside', '不在本次盘点'],
    extra: ['extra', '未登记（盘盈）'],
    refused: ['red', '不能盘点'],
    failed: ['red', '未能记录'],
    place: ['place', '地点'],
  };
  const VIBRATION = {
    match: 60,
    amber: [60, 80, 60],
    already: [120],
    outside: [200],
    extra: [60, 80, 60, 80, 60],
    red: [300, 120, 300],
    waiting: [200, 100, 200],
  };
  const TEXT = {
    noToken: '请在电脑的盘点窗口点“手机盘点”，再用手机扫描屏幕上的二维码。',
    pairing: '正在与电脑配对……',
    pairRefused: '配对码已失效：请在电脑上重新显示二维码，再用手机扫码。',
    ended: '已断开，请在电脑上重新扫码配对。',
    unreachable: '无法连接电脑：扫码先保存在手机上，连上后自动补发。',
    cannotWrite: '电脑暂时无法记录扫码：扫码先保存在手机上，稍后自动补发。',
    notOpen: (state) => '本次盘点' + state + '，不能再扫码。',
    pending: (n, ended) => n + ' 条扫码尚未得到电脑确认，' + (ended ? '重新配对' : '连上') + '后自动补发。',
    waiting: '待发送',
    waitAway: '无法连接电脑：这次扫码已存在手机上，连上后自动补发',
    waitEnded: '已断开：这次扫码已存在手机上，重新配对后自动补发',
    cameraOff: '摄像头未开启',
    cameraOn: '开启摄像头',
    cameraStop: '关闭摄像头',
    cameraLocal: '正在识别（手机识别）',
    cameraRemote: '正在识别（电脑识别）',
    cameraNone: '此浏览器不能使用摄像头，请输入编号',
    cameraDenied: '未允许使用摄像头：请在浏览器设置中允许，或直接输入编号',
    cameraMissing: '没有找到摄像头，请输入编号',
    cameraFailed: '摄像头无法开启，请输入编号',
    placeSet: (p) => '盘点地点：' + p,
    placeNone: '（不比对地点）',
    httpRefused: (s) => '电脑拒绝了这次扫码（HTTP ' + s + '）',
    undo: '撤销',
    undone: '已撤销',
    undoFailed: '未能撤销',
    undoUnreachable: '无法连接电脑，未能撤销',
  };

  const $ = (id) => document.getElementById(id);
  const el = {};

  let session = '';
  let stocktake = null; // {id, name}
  let ended = false;
  let online = true;
  let dbTrouble = ''; // said while the workstation cannot write
  let serverNote = ''; // what the workstation says instead of the stocktake's state
  let stateText = '进行中';
  let queue = []; // scans not yet answered: {id, code, place, at}
  let sending = false;
  let retryTimer = 0;
  let recent = []; // newest first: {id, code, kind, caption, name, message, undo, undone, waiting}
  let place = '';

  let stream = null;
  let cameraWanted = false;
  let detector = null;
  const seen = new Map(); // code -> when the camera last saw it

  // ---- storage: the session for a reload of the page, the unanswered scans for good ----

  function pendingKey() {
    return 'qx.pending.' + (stocktake ? stocktake.id : 0);
  }

  function loadQueue() {
    try {
      const list = JSON.parse(localStorage.getItem(pendingKey()) || '[]');
      queue = Array.isArray(list) ? list.filter((s) => s && typeof s.id === 'string' && typeof s.code === 'string') : [];
    } catch (e) {
      queue = [];
    }
  }

  function saveQueue() {
    try {
      if (queue.length)
        localStorage.setItem(pendingKey(), JSON.stringify(queue));
      else
        localStorage.removeItem(pendingKey());
    } catch (e) {
      // A full or forbidden storage keeps the queue in memory only; nothing more can be done.
    }
    showPending();
  }

  function saveSession() {
    try {
      sessionStorage.setItem('qx.session', JSON.stringify({ session, stocktake }));
    } catch (e) { /* the session then lasts as long as the page */ }
  }

  function forgetSession() {
    session = '';
    try {
      sessionStorage.removeItem('qx.session');
    } catch (e) { /* nothing kept */ }
  }

  function newId() {
    if (window.crypto && crypto.randomUUID)
      return crypto.randomUUID();
    const b = new Uint8Array(16);
    crypto.getRandomValues(b);
    b[6] = (b[6] & 0x0f) | 0x40;
    b[8] = (b[8] & 0x3f) | 0x80;
    const h = Array.from(b, (x) => x.toString(16).padStart(2, '0')).join('');
    return h.slice(0, 8) + '-' + h.slice(8, 12) + '-' + h.slice(12, 16) + '-' + h.slice(16, 20) + '-' + h.slice(20);
  }

  // ---- talking to the workstation ----

  // Resolves to {status, json}; rejects when the workstation cannot be reached.
  async function api(method, path, body, contentType) {
    const headers = {};
    const sentWith = session;
    if (sentWith)
      headers.Authorization = 'Bearer ' + sentWith;
    let payload;
    if (body instanceof Blob) {
      payload = body;
      headers['Content-Type'] = contentType || body.type;
    } else if (body !== undefined) {
      payload = JSON.stringify(body);
      headers['Content-Type'] = 'application/json';
    }
    const abort = new AbortController();
    const timer = setTimeout(() => abort.abort(), REQUEST_TIMEOUT_MS);
    try {
      const r = await fetch(path, { method, headers, body: payload, cache: 'no-store', credentials: 'omit',
        signal: abort.signal });
      let json = null;
      if (r.status === 200) {
        try {
          json = await r.json();
        } catch (e) {
          json = null;
        }
      }
      // Only the session in use ends: a late answer to a request of the one before a new
      // pairing says nothing about the new one.
      if (r.status === 403 && path !== '/api/pair') {
        if (sentWith === session)
          disconnected();
      }
      else if (!online) {
        online = true;
        showBanner();
      }
      return { status: r.status, json };
    } catch (e) {
      if (online) {
        online = false;
        showBanner();
      }
      throw e;
    } finally {
      clearTimeout(timer);
    }
  }

  // The session ended (the window ended this phone, or closed and opened again): scans are
  // still taken and kept for after the next pairing; the camera rests, as reading frames needs
  // the session.
  function disconnected() {
    ended = true;
    forgetSession();
    stopCamera();
    clearTimeout(retryTimer);
    el.cameraButton.disabled = true;
    showBanner();
    showPending();
  }

  function scheduleRetry() {
    clearTimeout(retryTimer);
    if (!ended)
      retryTimer = setTimeout(retry, RETRY_MS);
  }

  // While the workstation is away: the waiting scans when there are some, else a look at the
  // state, so the page notices when it answers again.
  async function retry() {
    if (queue.length)
      pump();
    else
      refreshState().catch(() => scheduleRetry());
  }

  // Sends the waiting scans one after another, oldest first, never two at once: a scan is taken
  // off the queue only once the workstation has answered it.
  async function pump() {
    if (sending || ended || !session || !queue.length)
      return;
    sending = true;
    const scan = queue[0];
    let r;
    try {
      r = await api('POST', '/api/scan', { id: scan.id, code: scan.code, place: scan.place });
    } catch (e) {
      sending = false;
      showWaiting(scan);
      scheduleRetry();
      return;
    }
    sending = false;
    if (r.status === 403) {
      if (ended)
        showWaiting(scan);
      else
        pump(); // answered for the session before this one: sent again with this one
      return;
    }
    let answer = r.json;
    if (r.status === 200 && answer && answer.outcome === 'failed') {
      // The workstation cannot write just now (its database is away): the scan waits.
      dbTrouble = TEXT.cannotWrite;
      showBanner();
      showAnswer(scan, answer, false);
      scheduleRetry();
      return;
    }
    if (r.status === 200 && answer && typeof answer.outcome === 'string') {
      dbTrouble = '';
    } else if (r.status >= 400 && r.status < 500 && r.status !== 408 && r.status !== 429) {
      // A request the workstation will never take: said, and not sent again.
      answer = { outcome: 'refused', caption: KINDS.refused[1], message: TEXT.httpRefused(r.status), code: scan.code };
    } else {
      // Busy or in trouble (5xx, 429, an answer that is no answer): try again later.
      scheduleRetry();
      return;
    }
    queue.shift();
    saveQueue();
    showBanner();
    showAnswer(scan, answer, true);
    stateSoon();
    if (answer.outcome === 'place' && answer.place)
      setPlace(answer.place);
    if (queue.length)
      pump();
  }

  // The progress line follows the scans, read once after a burst of them rather than per scan.
  let stateSoonTimer = 0;
  function stateSoon() {
    if (!stateSoonTimer)
      stateSoonTimer = setTimeout(() => {
        stateSoonTimer = 0;
        refreshState().catch(() => {});
      }, 800);
  }

  async function refreshState() {
    if (!session || ended)
      return;
    const r = await api('GET', '/api/state');
    if (r.status === 200 && r.json) {
      const s = r.json;
      if (s.stocktake && s.stocktake.name)
        el.stocktakeName.textContent = s.stocktake.name;
      if (typeof s.state === 'string')
        stateText = s.state;
      // A lost database or a right taken away: the state is not known, the reason is.
      serverNote = !s.state && typeof s.message === 'string' ? s.message : '';
      if (Number.isFinite(s.counted) && Number.isFinite(s.expected))
        el.progress.textContent = '已盘 ' + s.counted + ' / ' + s.expected;
      if (Array.isArray(s.places))
        fillPlaces(s.places);
      showBanner();
    }
    if (queue.length)
      pump();
  }

  // ---- scanning ----

  function submitCode(text) {
    const code = String(text || '').trim();
    if (!code)
      return;
    if (code.toUpperCase().startsWith(PLACE_PREFIX)) {
      // A location label sets the place the following scans are counted at; this phone needs
      // no answer for that, so it works while the workstation is away too.
      const name = code.slice(PLACE_PREFIX.length).trim();
      setPlace(name);
      addRecent({ id: newId(), code: name, kind: 'place', caption: KINDS.place[1], message: TEXT.placeSet(name) });
      showOutcome('place', KINDS.place[1], TEXT.placeSet(name || TEXT.placeNone), '');
      return;
    }
    const scan = { id: newId(), code, place, at: Date.now() };
    queue.push(scan);
    saveQueue();
    addRecent({ id: scan.id, code, kind: 'waiting', caption: TEXT.waiting, waiting: true });
    if (ended || !online)
      showWaiting(scan);
    pump();
  }

  function showWaiting(scan) {
    showOutcome('waiting', TEXT.waiting, ended ? TEXT.waitEnded : TEXT.waitAway, scan.code);
  }

  function onCameraCode(text) {
    const now = Date.now();
    const last = seen.get(text);
    seen.set(text, now);
    if (seen.size > 200) {
      for (const [k, t] of seen)
        if (now - t > CAMERA_REPEAT_MS)
          seen.delete(k);
    }
    if (last !== undefined && now - last < CAMERA_REPEAT_MS)
      return;
    submitCode(text);
  }

  // ---- what the phone shows ----

  function kindOf(outcome) {
    return (KINDS[outcome] || KINDS.failed)[0];
  }

  function showAnswer(scan, a, final) {
    const kind = kindOf(a.outcome);
    const caption = a.caption || (KINDS[a.outcome] || KINDS.failed)[1];
    const detail = [a.code || scan.code, a.name].filter(Boolean).join('　');
    showOutcome(kind, caption, a.message && a.message !== caption ? a.message : '', detail);
    if (final) {
      updateRecent(scan.id, { code: a.code || scan.code, kind, caption, name: a.name || '', message: a.message || '',
        undo: a.undo || '', waiting: false });
    }
  }

  function showOutcome(kind, caption, message, detail) {
    el.outcome.className = 'outcome ' + (kind === 'place' ? 'idle' : kind);
    el.outcomeCaption.textContent = caption;
    el.outcomeMessage.textContent = message;
    el.outcomeDetail.textContent = detail;
    // Restart the flash so two answers in a row are both seen.
    void el.outcome.offsetWidth;
    el.outcome.classList.add('flash');
    const v = VIBRATION[kind];
    if (v && navigator.vibrate)
      navigator.vibrate(v);
  }

  function showBanner() {
    let text = '';
    let level = '';
    if (ended)
      text = TEXT.ended;
    else if (!online)
      text = TEXT.unreachable;
    else if (dbTrouble)
      text = dbTrouble;
    else if (serverNote)
      text = serverNote;
    else if (stateText && stateText !== '进行中') {
      text = TEXT.notOpen(stateText);
      level = 'warn';
    }
    el.banner.textContent = text;
    el.banner.className = 'banner' + (level ? ' ' + level : '');
    el.banner.hidden = !text;
  }

  function showPending() {
    el.pending.textContent = TEXT.pending(queue.length, ended);
    el.pending.hidden = queue.length === 0;
  }

  function addRecent(item) {
    recent.unshift(item);
    if (recent.length > RECENT_MAX)
      recent.length = RECENT_MAX;
    renderRecent();
  }

  function updateRecent(id, fields) {
    const item = recent.find((r) => r.id === id);
    if (item)
      Object.assign(item, fields);
    else
      recent.unshift(Object.assign({ id }, fields));
    renderRecent();
  }

  function renderRecent() {
    const list = el.recent;
    list.textContent = '';
    for (const item of recent) {
      const li = document.createElement('li');
      if (item.undone)
        li.className = 'undone';
      const tag = document.createElement('span');
      tag.className = 'tag ' + item.kind;
      tag.textContent = item.undone ? TEXT.undone : item.caption;
      const what = document.createElement('div');
      what.className = 'what';
      const code = document.createElement('div');
      code.className = 'code';
      code.textContent = item.code;
      what.appendChild(code);
      const said = item.kind === 'place' || item.message === item.caption ? '' : item.message;
      const more = [item.name, said].filter(Boolean).join('　');
      if (more) {
        const m = document.createElement('div');
        m.className = 'more';
        m.textContent = more;
        what.appendChild(m);
      }
      li.appendChild(tag);
      li.appendChild(what);
      if (item.undo && !item.undone) {
        const b = document.createElement('button');
        b.type = 'button';
        b.className = 'undo';
        b.textContent = TEXT.undo;
        b.addEventListener('click', () => undo(item, b));
        li.appendChild(b);
      }
      list.appendChild(li);
    }
  }

  async function undo(item, button) {
    button.disabled = true;
    let r;
    try {
      r = await api('POST', '/api/undo', { undo: item.undo });
    } catch (e) {
      button.disabled = false;
      showOutcome('red', TEXT.undoFailed, TEXT.undoUnreachable, item.code);
      return;
    }
    if (r.status === 200 && r.json && r.json.ok) {
      item.undone = true;
      renderRecent();
      showOutcome('place', TEXT.undone, item.code, item.name || '');
      stateSoon();
    } else if (r.status !== 403) {
      button.disabled = false;
      showOutcome('red', TEXT.undoFailed, (r.json && r.json.message) || '', item.code);
    }
  }

  // ---- the counting place ----

  function fillPlaces(places) {
    const select = el.place;
    const names = places.filter((p) => typeof p === 'string' && p);
    if (place && !names.includes(place))
      names.push(place);
    select.textContent = '';
    select.appendChild(new Option(TEXT.placeNone, ''));
    for (const p of names)
      select.appendChild(new Option(p, p));
    select.value = place;
  }

  function setPlace(name) {
    place = name;
    const exists = Array.from(el.place.options).some((o) => o.value === name);
    if (!exists)
      el.place.appendChild(new Option(name, name));
    el.place.value = name;
    try {
      localStorage.setItem('qx.place.' + (stocktake ? stocktake.id : 0), name);
    } catch (e) { /* remembered for this page only */ }
  }

  // ---- the camera ----

  let starting = false;

  async function startCamera() {
    cameraWanted = true;
    if (stream || starting || ended)
      return;
    starting = true;
    try {
      await openCamera();
    } finally {
      starting = false;
    }
  }

  async function openCamera() {
    if (!navigator.mediaDevices || !navigator.mediaDevices.getUserMedia) {
      el.cameraNote.textContent = TEXT.cameraNone;
      return;
    }
    try {
      stream = await navigator.mediaDevices.getUserMedia({ audio: false,
        video: { facingMode: { ideal: 'environment' }, width: { ideal: 1280 }, height: { ideal: 720 } } });
    } catch (e) {
      stream = null;
      cameraWanted = false;
      el.cameraNote.textContent = e && e.name === 'NotAllowedError' ? TEXT.cameraDenied
        : e && (e.name === 'NotFoundError' || e.name === 'OverconstrainedError') ? TEXT.cameraMissing
          : TEXT.cameraFailed;
      el.cameraButton.textContent = TEXT.cameraOn;
      return;
    }
    el.video.srcObject = stream;
    try {
      await el.video.play();
    } catch (e) { /* muted inline video plays on its own once data arrives */ }
    detector = await makeDetector();
    el.cameraNote.textContent = detector ? TEXT.cameraLocal : TEXT.cameraRemote;
    el.cameraButton.textContent = TEXT.cameraStop;
    const mine = stream;
    if (detector)
      detectLoop(mine);
    else
      frameLoop(mine);
  }

  function stopCamera() {
    if (stream)
      for (const t of stream.getTracks())
        t.stop();
    stream = null;
    el.video.srcObject = null;
    el.cameraNote.textContent = TEXT.cameraOff;
    el.cameraButton.textContent = TEXT.cameraOn;
  }

  async function makeDetector() {
    if (!('BarcodeDetector' in window))
      return null;
    try {
      const supported = await window.BarcodeDetector.getSupportedFormats();
      const formats = DETECTOR_FORMATS.filter((f) => supported.includes(f));
      return formats.length ? new window.BarcodeDetector({ formats }) : null;
    } catch (e) {
      return null;
    }
  }

  const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

  async function detectLoop(mine) {
    while (stream === mine) {
      if (el.video.readyState >= 2 && !document.hidden) {
        try {
          for (const c of await detector.detect(el.video))
            if (c.rawValue)
              onCameraCode(c.rawValue);
        } catch (e) { /* a frame the detector could not take; the next one will do */ }
      }
      await sleep(DETECT_INTERVAL_MS);
    }
  }

  // The still frames for the workstation's decoder: one at a time, the next only after the
  // answer to the last, so a slow network never piles them up.
  async function frameLoop(mine) {
    const canvas = document.createElement('canvas');
    const ctx = canvas.getContext('2d');
    while (stream === mine) {
      const started = Date.now();
      const v = el.video;
      if (v.readyState >= 2 && v.videoWidth && !document.hidden && online && session && !ended) {
        const s = Math.min(1, FRAME_MAX_SIDE / Math.max(v.videoWidth, v.videoHeight));
        canvas.width = Math.round(v.videoWidth * s);
        canvas.height = Math.round(v.videoHeight * s);
        ctx.drawImage(v, 0, 0, canvas.width, canvas.height);
        const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/jpeg', 0.8));
        if (blob && stream === mine) {
          try {
            const r = await api('POST', '/api/frame', blob, 'image/jpeg');
            if (r.status === 200 && r.json && Array.isArray(r.json.codes))
              for (const c of r.json.codes)
                if (typeof c === 'string' && c)
                  onCameraCode(c);
          } catch (e) {
            scheduleRetry();
          }
        }
      }
      await sleep(Math.max(online ? 0 : RETRY_MS, FRAME_INTERVAL_MS - (Date.now() - started)));
    }
  }

  // ---- start ----

  function deviceName() {
    const ua = navigator.userAgent || '';
    const m = ua.match(/Android[^;)]*;\s*([^;)]+)/) || ua.match(/(iPhone|iPad)/);
    return (m ? m[1] : (navigator.platform || '浏览器')).trim().slice(0, 60);
  }

  async function pair(token) {
    el.welcomeText.textContent = TEXT.pairing;
    let r;
    try {
      r = await api('POST', '/api/pair', { pair: token, device: deviceName() });
    } catch (e) {
      el.welcomeText.textContent = TEXT.unreachable;
      return false;
    }
    const a = r.json;
    if (r.status !== 200 || !a || typeof a.session !== 'string' || !a.stocktake) {
      el.welcomeText.textContent = TEXT.pairRefused;
      return false;
    }
    const again = stocktake && stocktake.id === a.stocktake.id;
    session = a.session;
    stocktake = a.stocktake;
    el.operator.textContent = a.operator || '';
    saveSession();
    if (ended) {
      ended = false;
      el.cameraButton.disabled = false;
    }
    if (again) {
      // Paired again with the same count (the window was closed, or this phone was ended):
      // the page goes on where it was and sends what waits.
      fillPlaces(Array.isArray(a.places) ? a.places : []);
      showBanner();
      refreshState().catch(() => scheduleRetry());
      if (cameraWanted)
        startCamera();
    } else {
      begin(Array.isArray(a.places) ? a.places : []);
    }
    return true;
  }

  let stateTimer = 0;

  function begin(places) {
    el.welcome.hidden = true;
    el.main.hidden = false;
    el.stocktakeName.textContent = stocktake.name || '手机盘点';
    try {
      place = localStorage.getItem('qx.place.' + stocktake.id) || '';
    } catch (e) {
      place = '';
    }
    fillPlaces(places);
    loadQueue();
    recent = [];
    for (const s of queue.slice().reverse())
      recent.push({ id: s.id, code: s.code, kind: 'waiting', caption: TEXT.waiting, waiting: true });
    renderRecent();
    showPending();
    loadRecent();
    refreshState().catch(() => scheduleRetry());
    clearInterval(stateTimer);
    stateTimer = setInterval(() => {
      if (online && !ended)
        refreshState().catch(() => scheduleRetry());
    }, STATE_MS);
    startCamera();
  }

  // What this session counted before a reload of the page.
  async function loadRecent() {
    try {
      const r = await api('GET', '/api/recent');
      if (r.status !== 200 || !r.json || !Array.isArray(r.json.scans))
        return;
      for (const a of r.json.scans.slice(-RECENT_MAX)) {
        if (!a || typeof a.id !== 'string' || recent.some((x) => x.id === a.id))
          continue;
        recent.push({ id: a.id, code: a.code || '', kind: kindOf(a.outcome),
          caption: a.caption || (KINDS[a.outcome] || KINDS.failed)[1], name: a.name || '', message: a.message || '',
          undo: a.undo || '' });
      }
      renderRecent();
    } catch (e) { /* the list fills with the next scans */ }
  }

  // The pairing token from the address, which it leaves at once: it is not kept in the history,
  // and a reload must not offer a spent token again.
  function takeToken() {
    const m = location.hash.match(/[#&]p=([^&]+)/);
    if (!m)
      return '';
    history.replaceState(null, '', location.pathname + location.search);
    try {
      return decodeURIComponent(m[1]);
    } catch (e) {
      return '';
    }
  }

  function init() {
    for (const id of ['banner', 'main', 'welcome', 'stocktakeName', 'operator', 'progress', 'place', 'video',
      'cameraNote', 'cameraButton', 'outcome', 'outcomeCaption', 'outcomeMessage', 'outcomeDetail', 'codeForm',
      'code', 'pending', 'recent'])
      el[id] = $(id);
    el.welcomeText = el.welcome.querySelector('p');

    el.codeForm.addEventListener('submit', (ev) => {
      ev.preventDefault();
      submitCode(el.code.value);
      el.code.value = '';
    });
    el.place.addEventListener('change', () => setPlace(el.place.value));
    el.cameraButton.addEventListener('click', () => {
      if (stream) {
        cameraWanted = false;
        stopCamera();
      } else {
        startCamera();
      }
    });
    document.addEventListener('visibilitychange', () => {
      if (document.hidden)
        stopCamera();
      else if (cameraWanted)
        startCamera();
    });
    window.addEventListener('online', () => retry());

    // A new QR code scanned while this page is open only changes the address's fragment.
    window.addEventListener('hashchange', () => {
      const token = takeToken();
      if (token)
        pair(token);
    });
    const token = takeToken();
    if (token) {
      pair(token);
      return;
    }
    try {
      const kept = JSON.parse(sessionStorage.getItem('qx.session') || 'null');
      if (kept && kept.session && kept.stocktake) {
        session = kept.session;
        stocktake = kept.stocktake;
        begin([]);
        return;
      }
    } catch (e) { /* no session kept */ }
    el.welcomeText.textContent = TEXT.noToken;
  }

  init();
})();
