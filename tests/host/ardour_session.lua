-- Drives Ardour headless (its Lua session tool, dummy audio backend) for ardour_test.sh.
--   create DIR NAME URI ID VALUE NOTE...   a session with one MIDI track playing the LV2
--                                          plug-in URI; sets parameter ID to VALUE; one region
--                                          of notes "start:length:note:velocity" (in beats)
--   export DIR NAME SECONDS                reloads the session and exports its first SECONDS
--                                          to export/take.wav (32-bit float, session rate)
-- Prints one line "value ID VALUE" per parameter as Ardour holds it, and "finished" once the
-- work is done and saved (Ardour may still crash while closing the session).
local mode, dir, name = arg[1], arg[2], arg[3]
-- Every line out at once: a crash while closing must not swallow what was printed.
io.stdout:setvbuf("no")
local rate, blockSize = 48000, 512
-- The float WAV preset that ardour_test.sh puts in the scratch home's export folder.
local exportPreset = "8d0f7d56-2e5b-4c51-9c8c-4f1f0a7a1d23"

local function fail(message)
  print("error " .. message)
  os.exit(1)
end

local backend = AudioEngine:set_backend("None (Dummy)", "", "")
if backend:isnil() then fail("no dummy audio backend") end
backend:set_device_name("Silence")
backend:set_sample_rate(rate)
backend:set_buffer_size(blockSize)
if AudioEngine:start(false) ~= 0 then fail("the audio engine does not start") end

local function instrument()
  for track in Session:get_tracks():iter() do
    local plugin = track:nth_plugin(0)
    if not plugin:isnil() then return plugin end
  end
  fail("no track plays the plug-in")
end

-- Every parameter control of the plug-in by its id (the part of its name after the last ':').
local function controls(plugin)
  local found = {}
  local automatable = plugin:to_automatable()
  for parameter in automatable:all_automatable_params():iter() do
    local control = automatable:automation_control(parameter, false)
    local id = control:name():match("^property%-.*:([^:]+)$")
    if id then found[id] = control end
  end
  return found
end

local function printValues(plugin)
  for id, control in pairs(controls(plugin)) do
    print(string.format("value %s %.9g", id, control:get_value()))
  end
end

if mode == "create" then
  local uri, id, value = arg[4], arg[5], tonumber(arg[6])
  if create_session(dir, name, rate) == nil then fail("cannot create the session") end
  local info = ARDOUR.LuaAPI.new_plugin_info(uri, ARDOUR.PluginType.LV2)
  if info:isnil() then fail("Ardour does not find the plug-in " .. uri) end
  local track = Session:new_midi_track(ARDOUR.ChanCount(ARDOUR.DataType("midi"), 1), ARDOUR.ChanCount(ARDOUR.DataType("audio"), 2),
                                       false, info, nil, nil, 1, "Tarnowick", ARDOUR.PresentationInfo.max_order,
                                       ARDOUR.TrackMode.Normal, true, false):front()
  local plugin = track:nth_plugin(0)
  if plugin:isnil() then fail("the track has no plug-in") end
  ARDOUR.LuaAPI.wait_for_process_callback(8, 2000000)
  printValues(plugin)

  local control = controls(plugin)[id]
  if control == nil then fail("the plug-in has no parameter " .. id) end
  control:set_value(value, PBD.GroupControlDisposition.NoGroup)

  -- An empty MIDI region to write the notes into: the tool cannot import a file.
  local region = track:bounce_range(0, 8 * rate, ARDOUR.InterThreadInfo(), ARDOUR.LuaAPI.nil_proc(), false, "notes")
  if region:isnil() then fail("cannot make a MIDI region") end
  local model = region:to_midiregion():midi_source(0):model()
  local edit = model:new_note_diff_command("notes")
  for i = 7, #arg do
    local start, length, note, velocity = arg[i]:match("^([%d.]+):([%d.]+):(%d+):(%d+)$")
    local function beats(b) return Temporal.Beats(math.floor(b), math.floor((b % 1) * 1920 + 0.5)) end
    edit:add(ARDOUR.LuaAPI.new_noteptr(1, beats(tonumber(start)), beats(tonumber(length)), tonumber(note), tonumber(velocity)))
  end
  model:apply_command(Session, edit)
  track:playlist():add_region(region, Temporal.timepos_t(0), 1, false)
  ARDOUR.LuaAPI.wait_for_process_callback(4, 2000000)
  Session:save_state("", false, false, false, false, false)
  print("finished")
elseif mode == "export" then
  local seconds = tonumber(arg[4])
  if load_session(dir, name) == nil then fail("cannot load the session") end
  local plugin = instrument()
  ARDOUR.LuaAPI.wait_for_process_callback(8, 2000000)
  printValues(plugin)
  local export = Session:simple_export()
  if not export:set_preset(exportPreset) then fail("no export preset " .. exportPreset) end
  export:set_name("take")
  export:set_range(0, math.floor(seconds * rate))
  if not export:check_outputs() or not export:run_export() then fail("the export failed") end
  Session:save_state("", false, false, false, false, false)
  print("finished")
else
  fail("unknown mode " .. tostring(mode))
end

close_session()
