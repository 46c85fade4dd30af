import { mount } from 'svelte';
import App from './views/App.svelte';
import './views/theme.css';

mount(App, { target: document.getElementById('app')! });
